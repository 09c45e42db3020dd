#pragma once
#include <QList>
#include <QStringList>

#include "common/DeviceAllInfo.h"
#include "device/RepairRecords.h"

// What the repair can do now, for the texts that say so: the recorded devices sorted by what
// the last census found of them, and the devices that wait with no image that fits them.
struct RepairOffer {
    QStringList repairable;  // Repair mends them now (or may: see MakeRepairOffer)
    QStringList several;     // recorded, and more than one of that device waits
    QStringList away;        // recorded, neither waiting nor attached: to be plugged in
    QStringList unfit;       // waiting, recorded or not, with no firmware file that fits

    // Repair is offered.
    bool offered() const { return !repairable.isEmpty(); }
};

// Sorts the records by the census (null, or one that got no answer: every record counts as
// repairable, and the repair finds out). With a census a record is repairable when its device
// waits alone with a fitting image, or when it is attached and working, or malformed (the
// repair removes such a record and says that nothing is left to repair). Records of a model the
// catalogue does not know are left out with a census: nothing here can repair their devices.
// Every device that waits and fits no image is named among the unfit ones.
RepairOffer MakeRepairOffer(const QStringList& records, const BootCensus* census, const QList<DeviceAllInfo>& attached);
