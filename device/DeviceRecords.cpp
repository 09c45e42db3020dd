/*
 * Describes devices the library finds. A device at a path is asked to identify itself, with
 * retries, and its CID and MID are matched against the catalogue in the user configuration. The
 * result fills a record with its cable flag, model index and online state. ScanDevices runs the
 * library's search for each product id, fills a record for each path and decides which records go
 * into MainPageDeviceList. It compares each one with the current device and points the current
 * path at it again when the same device turns up there. When the frame shows a device, a fill also
 * pushes fresh online and status facts into the current record. The receiver light record is only
 * copied in or out under its own lock.
 */
#include "device/DeviceRecords.h"

#include "common/UserConfig.h"
#include "device/CurrentDevice.h"
#include "device/FoundDevicePaths.h"
#include "device/QuitRefusal.h"

#include <mutex>

namespace {
std::mutex receiverLightLock;  // constant-initialised: usable before main
// Copied whole under receiverLightLock by the two functions below, so neither thread ever reads a
// half-written record.
DongleRGB receiverLight{};
}  // namespace

DongleRGB ReceiverLightCopy()
{
    std::lock_guard<std::mutex> lock(receiverLightLock);
    return receiverLight;
}

void SetReceiverLight(const DongleRGB& light)
{
    std::lock_guard<std::mutex> lock(receiverLightLock);
    receiverLight = light;
}
QList<DeviceAllInfo> MainPageDeviceList;
QList<DeviceAllInfo> ChoiceDeviceList;
DeviceAllInfo PairingDevice;

namespace {

// The calls IdentifyDevice makes before it gives up; after a failure, only the last answer's kind
// is still used, for the cable flag.
constexpr int IdentifyTries = 10;

int catalogueNumber(const QString& group, const QString& key)
{
    return UserConfig::instance()->value(group, key).toInt();
}

// Online state and status bytes once the frame shows a device; the current record takes
// the new facts but keeps version texts it already has.
void refreshKnownDevice(DeviceAllInfo& record, const QString& path)
{
    record.statusBytes.clear();
    // Zeroed, so any byte the call leaves untouched reads as offline (byte 6 is not 1) with zero
    // status bytes.
    UsbAddressStatus status{};
    const QByteArray bytes = path.toUtf8();
    AskUnlessQuitting([&] { UsbFinderC_GetDeviceOnLineWithUsbAddress(bytes.constData(), &status); });
    record.online = status.bytes[6] == 1 ? 1 : 0;
    record.statusBytes = {status.bytes[7], status.bytes[8], status.bytes[9]};

    // Applied only when the current record is this same device at this path. The found record
    // replaces it, except that version texts the current one already holds are kept, since this
    // fill reads no version.
    UpdateCurrentDeviceRecord([&record](DeviceAllInfo& current) {
        if (current.path != record.path || IsAnotherDeviceAtPath(record, current))
            return;
        DeviceAllInfo updated = record;
        if (!current.firmwareVersion.isEmpty())
            updated.firmwareVersion = current.firmwareVersion;
        if (!current.mouseVersion.isEmpty())
            updated.mouseVersion = current.mouseVersion;
        current = updated;
    });
}

}  // namespace

// The low byte is printed in hexadecimal without padding: 0x0210 gives "v2.10", its minor part
// being 16.
QString FormatVersionText(int versionWord)
{
    return QStringLiteral("v") + QString::number(versionWord >> 8) + QLatin1Char('.')
        + QString::number(versionWord & 0xFF, 16);
}

// Mask 0xFA ignores bits 0 and 2. Kind 5 (bits 0 and 2) gives 0, kind 3 keeps bit 1 and gives 1,
// and kind 8 gives 1.
uint8_t CableFlagForKind(uint8_t kind)
{
    return (kind & 0xFA) != 0 ? 1 : 0;
}

QString CatalogueModelGroup(int modelIndex)
{
    return QStringLiteral("Drive") + QString::number(modelIndex + 1);
}

bool IdentifyDevice(const QByteArray& path, UsbDeviceInfo* answer)
{
    // Each call overwrites *answer, so after a failure it holds the last answer, the one that was
    // never examined.
    for (int calls = 1;; ++calls) {
        *answer = CallUnlessQuitting([&path] { return UsbFinderC_GetDeviceInfo(path.constData()); }, UsbDeviceInfo{});
        if (calls >= IdentifyTries)
            return false;  // the tenth answer is not examined
        if (answer->cid != 0 || answer->mid != 0)
            return true;
    }
}

int CatalogueModelIndex(uint8_t cid, uint8_t mid, int total)
{
    // Read once: every model shares the one CID under Option, so only the MID is looked up per
    // model. The first model whose MID matches wins; a CID that differs matches none.
    const int catalogueCid = catalogueNumber(QStringLiteral("Option"), QStringLiteral("CID"));
    for (int i = 0; i < total; ++i) {
        if (cid == catalogueCid && mid == catalogueNumber(CatalogueModelGroup(i), QStringLiteral("MID")))
            return i;
    }
    return -1;
}

int FillDeviceRecord(DeviceAllInfo& record, const QString& path)
{
    const QByteArray devicePath = path.toUtf8();
    UsbDeviceInfo info{};
    const bool identified = IdentifyDevice(devicePath, &info);

    // Read after identifying. Whether the frame shows a device decides below between refreshing
    // the current record and a plain online check.
    const bool frameHasDevice = !CurrentDeviceRecord().path.isEmpty();
    const int total = UserConfig::instance()->modelCount();
    if (!identified) {
        record.cableFlag = CableFlagForKind(info.kind);
        // Index total is one past the catalogue and marks the device as unlisted; the record's
        // cid, mid and kind stay as they were.
        record.modelIndex = total;
        return 0;
    }

    const int index = CatalogueModelIndex(info.cid, info.mid, total);
    if (index >= 0) {
        record.cableFlag = CableFlagForKind(info.kind);
        record.cid = info.cid;
        record.mid = info.mid;
        record.kind = info.kind;
        record.modelIndex = index;
        // With a device in the frame, the online state comes with the status bytes and may refresh
        // the current record; otherwise only the online flag is read.
        if (frameHasDevice)
            refreshKnownDevice(record, path);
        else
            record.online = DeviceOnLine(devicePath) ? 1 : 0;
        return 1;
    }

    // An empty catalogue returns 0 and leaves the record untouched.
    if (total < 1)
        return 0;
    record.cableFlag = CableFlagForKind(info.kind);
    record.modelIndex = total;
    const int catalogueCid = catalogueNumber(QStringLiteral("Option"), QStringLiteral("CID"));
    // For an unlisted model the record gets only the cable flag and index total, and its cid, mid
    // and kind are not stored. The result is 2 when the CID is the catalogue's, 3 otherwise.
    return info.cid == catalogueCid ? 2 : 3;
}

bool IsAnotherDeviceAtPath(const DeviceAllInfo& found, const DeviceAllInfo& current)
{
    // Example: at the same path, kind 2 against kind 4 is another device, and so is an unlisted
    // model (index total) against a listed one. A different path never is.
    return found.path == current.path && (found.kind != current.kind || found.modelIndex != current.modelIndex);
}

void ScanDevices(QString vendorId, QStringList productIds)
{
    const QByteArray vid = vendorId.toLatin1();
    for (const QString& productId : productIds) {
        const QByteArray pid = productId.toLatin1();
        // Starts at MaxPathsPerId and is passed by address to the search; CopyFoundPaths then
        // takes that many paths.
        int count = MaxPathsPerId;
        const QStringList paths = CallUnlessQuitting(
            [&] {
                char** found = UsbFinderC_FindHidDevicesByDeviceId(vid.constData(), pid.constData(), 1, MaxPathsPerId, &count);
                return CopyFoundPaths(found, count, PathEncoding::Utf8);
            },
            QStringList());

        for (const QString& path : paths) {
            DeviceAllInfo record = RecordForFoundPath(path, vendorId, productId, PathEncoding::Utf8);

            // With no current device, every found path is listed without being identified.
            if (CurrentDeviceRecord().path.isEmpty()) {
                MainPageDeviceList.append(record);
                continue;
            }
            // The fill may have updated the current record, so it is read again after it.
            const int match = FillDeviceRecord(record, path);
            const DeviceAllInfo current = CurrentDeviceRecord();
            // A device that took the current one's path is not listed: the current one is gone.
            // One that did not identify itself may still be it.
            if (match != 0 && IsAnotherDeviceAtPath(record, current))
                continue;
            // Unidentified and unlisted devices are listed as they are; only a catalogue model is
            // filtered by the current device's model.
            if (match != 1) {
                MainPageDeviceList.append(record);
                continue;
            }
            // A catalogue model other than the current one's is left out. The same model at the
            // same path makes the current path designate it again.
            if (record.modelIndex == current.modelIndex) {
                MainPageDeviceList.append(record);
                if (record.path == current.path)
                    SetCurrentDevicePath(record.path.toUtf8());
            }
        }
    }
}
