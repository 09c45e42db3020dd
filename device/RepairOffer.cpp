/*
 * Sorts failed-update records for the repair texts by what a boot census found: it first names
 * every waiting device no image fits, then places each record as repairable, several or away.
 */
#include "device/RepairOffer.h"

#include "device/FirmwareUpgrade.h"

RepairOffer MakeRepairOffer(const QStringList& records, const BootCensus* census, const QList<DeviceAllInfo>& attached)
{
    RepairOffer offer;
    // With no answered census every record counts as repairable.
    if (!census || !census->answered) {
        offer.repairable = records;
        return offer;
    }
    for (const WaitingDevice& device : census->waiting) {
        if (!device.imageFits)
            offer.unfit << device.record;
    }
    for (const QString& record : records) {
        const QStringList fields = ParseFailRecord(record);
        if (fields.isEmpty()) {
            offer.repairable << record;  // the repair removes it
            continue;
        }
        // A model unknown to the catalogue is left out.
        if (CatalogueGroupOfMid(fields.at(3).toInt()).isEmpty())
            continue;
        // A waiting device without a fitting image lands in no record list, only among the unfit.
        if (const WaitingDevice* device = census->find(record)) {
            if (device->imageFits)
                (device->count == 1 ? offer.repairable : offer.several) << record;
        } else {
            (RecordedDeviceAttached(record, attached) ? offer.repairable : offer.away) << record;
        }
    }
    return offer;
}
