#include "device/RepairRecords.h"

#include "common/Registry.h"
#include "common/UserConfig.h"
#include "device/DataCallback.h"
#include "device/FirmwareFiles.h"
#include "device/FirmwareUpgrade.h"
#include "device/Worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

namespace {

const QString FirstName = QStringLiteral("UpdateFailInfo");
const QString MoreName = QStringLiteral("UpdateFailInfoMore");
const QChar Separator = QLatin1Char(';');

QString registryKey()
{
    return QString::fromLatin1(MouseVersionRegistryKey);
}

std::atomic<unsigned> g_upgradeEpoch{0};

QMutex g_pendingLock;
QList<std::function<void()>> g_pending;  // guarded by g_pendingLock

// Devices whose upgrade just ended well, with the epoch it ended in: no census gives them a
// record back until one taken since has seen them out of their boot loaders.
struct Mended {
    QString record;
    unsigned epoch = 0;
};
QMutex g_mendedLock;
QList<Mended> g_mended;  // guarded by g_mendedLock

// The 8 kHz receiver's boot loader answers to the name its images carry; the catalogue names no
// firmware for that type.
const QString EightKHzBootName = QStringLiteral("KVR-8K");
constexpr int EightKHzType = 8;
constexpr int ReceiverTypes[] = {1, 2, 4, EightKHzType};

// Where a success's census runs: never on the library's thread that reported it.
QThreadPool& passOnPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

void waitForPassOn()
{
    passOnPool().waitForDone();
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The text of a stored value as the program writes it. Written by hand without quotes, a
// record reads as a list of its fields (the settings split it at its commas, and end it at a
// ";"); records each in quotes, with commas between them, read as a list of records.
QString storedText(const QString& name)
{
    const QVariant value = Registry::value(registryKey(), name);
    if (value.userType() != QMetaType::QStringList && value.userType() != QMetaType::QVariantList)
        return value.toString();
    const QStringList parts = value.toStringList();
    const bool records = std::all_of(parts.cbegin(), parts.cend(),
                                     [](const QString& part) { return part.contains(QLatin1Char(',')); });
    return parts.join(records ? Separator : QLatin1Char(','));
}

// The device a well-formed record names, as SameRepairDevice tells devices apart: kind, CID,
// MID, and the type for a receiver.
QString deviceKey(const QStringList& fields)
{
    const int kind = fields.at(0).toInt();
    const int type = kind == FirmwareFiles::ReceiverKind ? fields.at(1).toInt() : 0;
    return QStringLiteral("%1,%2,%3,%4").arg(kind).arg(type).arg(fields.at(2).toInt()).arg(fields.at(3).toInt());
}

QMutex g_toldLock;
QString g_toldValue;  // guarded by g_toldLock: the last list told to hold too many records

// One line on standard error for each list value found holding more entries than are read.
void tellRecordsDropped(const QString& more)
{
    {
        QMutexLocker lock(&g_toldLock);
        if (more == g_toldValue)
            return;
        g_toldValue = more;
    }
    std::fprintf(stderr, "%s: %s holds more than %d entries, more repair records than a machine has devices; the "
                         "first %d are read, the rest is dropped\n",
                 qPrintable(QDir::toNativeSeparators(Registry::settingsFile(registryKey()))), qPrintable(MoreName),
                 MaxFailRecordsBeside, MaxFailRecordsBeside);
}

// Each record is parsed once and its device looked up in a set, and only the first
// MaxFailRecordsBeside entries of the list are looked at: a damaged or huge value costs no more
// than a real one.
QStringList readStored()
{
    QStringList records;
    QSet<QString> devices;
    const QString first = storedText(FirstName);
    if (!first.isEmpty()) {
        records << first;
        const QStringList fields = ParseFailRecord(first);
        if (!fields.isEmpty())
            devices.insert(deviceKey(fields));
    }
    const QString more = storedText(MoreName);
    int from = 0;
    for (int entries = 0; entries < MaxFailRecordsBeside && from < more.size(); ++entries) {
        int end = more.indexOf(Separator, from);
        if (end < 0)
            end = more.size();
        const QString record = more.mid(from, end - from);
        from = end + 1;
        const QStringList fields = ParseFailRecord(record);
        if (fields.isEmpty())
            continue;  // a damaged list loses only its damaged part
        const QString device = deviceKey(fields);
        if (!devices.contains(device)) {
            devices.insert(device);
            records << record;
        }
    }
    if (from < more.size())
        tellRecordsDropped(more);
    return records;
}

// Writes only the values that change: the first record keeps its one value. Beside it, only the
// records a read takes: well-formed ones (a malformed first record moved there goes, whatever
// its ";"), and a new record on a full list pushes the oldest out.
void writeStored(const QStringList& records)
{
    const QString first = records.value(0);
    QStringList beside;
    for (int i = 1; i < records.size() && beside.size() < MaxFailRecordsBeside; ++i) {
        if (!ParseFailRecord(records.at(i)).isEmpty())
            beside << records.at(i);
    }
    const QString more = beside.join(Separator);
    for (const auto& [name, text] : {std::make_pair(FirstName, first), std::make_pair(MoreName, more)}) {
        // A value that reads as no text (empty, or of another type) goes with the records.
        if (text.isEmpty() && Registry::contains(registryKey(), name))
            Registry::remove(registryKey(), name);
        else if (!text.isEmpty() && text != storedText(name))
            Registry::setValue(registryKey(), name, text);
    }
}

void makeHandedOverChanges()
{
    for (;;) {
        std::function<void()> change;
        {
            QMutexLocker lock(&g_pendingLock);
            if (g_pending.isEmpty())
                return;
            change = g_pending.takeFirst();
        }
        change();
    }
}

QStringList withoutDevice(QStringList records, const QString& record)
{
    for (int i = records.size() - 1; i >= 0; --i) {
        if (SameRepairDevice(records.at(i), record))
            records.removeAt(i);
    }
    return records;
}

}  // namespace

bool RecordedDeviceAttached(const QString& record, const QList<DeviceAllInfo>& attached)
{
    const QStringList fields = ParseFailRecord(record);
    if (fields.isEmpty())
        return false;
    const int kind = fields.at(0).toInt();
    const int type = fields.at(1).toInt();
    for (const DeviceAllInfo& device : attached) {
        if ((device.cid == 0 && device.mid == 0) || device.cid != fields.at(2).toInt() || device.mid != fields.at(3).toInt())
            continue;
        if (kind == FirmwareFiles::MouseKind || (device.cableFlag == 0 && RepairReceiverType(device.kind) == type))
            return true;
    }
    return false;
}

bool SameRepairDevice(const QString& a, const QString& b)
{
    const QStringList x = ParseFailRecord(a);
    const QStringList y = ParseFailRecord(b);
    if (x.isEmpty() || y.isEmpty())
        return a == b;
    const int kind = x.at(0).toInt();
    return kind == y.at(0).toInt() && x.at(2).toInt() == y.at(2).toInt() && x.at(3).toInt() == y.at(3).toInt()
           && (kind != FirmwareFiles::ReceiverKind || x.at(1).toInt() == y.at(1).toInt());
}

QStringList ReadFailRecords()
{
    if (onGuiThread())
        makeHandedOverChanges();
    return readStored();
}

QString ReadFailRecord()
{
    return ReadFailRecords().value(0);
}

namespace {

// Runs `change` where the record changes are made: at once on the GUI thread, else handed to
// it, after the changes handed over before.
void changeFailRecords(const std::function<void()>& change)
{
    if (onGuiThread()) {
        makeHandedOverChanges();
        change();
        return;
    }
    {
        QMutexLocker lock(&g_pendingLock);
        g_pending.append(change);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { makeHandedOverChanges(); }, Qt::QueuedConnection);
}

}  // namespace

void MakeHandedOverRecordChanges()
{
    if (!onGuiThread())
        return;
    // A census that passes records on hands its change over when it ends (at the end of the
    // program the library refuses its calls: it ends at once).
    waitForPassOn();
    makeHandedOverChanges();
}

void WriteFailRecord(const QString& record)
{
    changeFailRecords([record] { writeStored(QStringList{record} + withoutDevice(readStored(), record)); });
}

void RemoveFailRecord(const QString& record)
{
    changeFailRecords([record] { writeStored(withoutDevice(readStored(), record)); });
}

void NoteUpgradeStartOrEnd()
{
    ++g_upgradeEpoch;
}

bool BootCensus::current() const
{
    return answered && epoch == g_upgradeEpoch.load();
}

const WaitingDevice* BootCensus::find(const QString& record) const
{
    for (const WaitingDevice& device : waiting) {
        if (SameRepairDevice(device.record, record))
            return &device;
    }
    return nullptr;
}

bool BootCensus::deviceWaits(const QString& record) const
{
    return find(record) != nullptr;
}

QStringList BootCensus::records(bool imageFits) const
{
    QStringList found;
    for (const WaitingDevice& device : waiting) {
        if (device.imageFits == imageFits)
            found << device.record;
    }
    return found;
}

QString CatalogueGroupOfMid(int mid)
{
    UserConfig* config = UserConfig::instance();
    const int total = config->value(QStringLiteral("Option"), QStringLiteral("DeviceTotal")).toInt();
    for (int n = 1; n <= total; ++n) {
        const QString group = QStringLiteral("Drive") + QString::number(n);
        bool number = false;
        const int groupMid = config->value(group, QStringLiteral("MID")).toInt(&number);
        if (number && groupMid == mid)
            return group;
    }
    return QString();
}

QString RepairImageName(const QString& record)
{
    const QStringList fields = ParseFailRecord(record);
    const QString group = fields.isEmpty() ? QString() : CatalogueGroupOfMid(fields.at(3).toInt());
    if (group.isEmpty())
        return QString();
    if (fields.at(0).toInt() != FirmwareFiles::ReceiverKind)
        return UserConfig::instance()->value(group, QStringLiteral("MM"));
    const QString key = FirmwareFiles::ReceiverModelKey(fields.at(1).toInt());
    return key.isEmpty() ? QString() : UserConfig::instance()->value(group, key);
}

int RepairReceiverType(int deviceKind)
{
    return deviceKind == 5 ? EightKHzType : ReceiverTypeOfKind(deviceKind);
}

QString BootSearchName(const QString& record)
{
    const QStringList fields = ParseFailRecord(record);
    if (!fields.isEmpty() && fields.at(0).toInt() == FirmwareFiles::ReceiverKind && fields.at(1).toInt() == EightKHzType
        && !CatalogueGroupOfMid(fields.at(3).toInt()).isEmpty())
        return EightKHzBootName;
    return RepairImageName(record);
}

QString RepairDeviceName(const QString& record)
{
    const QStringList fields = ParseFailRecord(record);
    if (fields.isEmpty())
        return QString();
    const QString group = CatalogueGroupOfMid(fields.at(3).toInt());
    const QString model = group.isEmpty() ? QString() : UserConfig::instance()->value(group, QStringLiteral("MM"));
    if (model.isEmpty())
        return QStringLiteral("MID %1").arg(fields.at(3).toInt());
    if (fields.at(0).toInt() != FirmwareFiles::ReceiverKind)
        return model;
    const QString image = BootSearchName(record);
    return QStringLiteral("%1 (%2)").arg(image.isEmpty() ? QStringLiteral("?") : image, model);
}

QString RepairDeviceNames(const QStringList& records)
{
    QStringList names;
    for (const QString& record : records) {
        const QString name = RepairDeviceName(record);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

namespace {

// A census taken since a device's upgrade ended well that does not find it waiting: it left its
// boot loader, and may get a record again should it come back there.
void forgetMendedGoneFrom(const BootCensus& census)
{
    if (!census.answered)
        return;
    QMutexLocker lock(&g_mendedLock);
    for (int i = g_mended.size() - 1; i >= 0; --i) {
        if (census.epoch >= g_mended.at(i).epoch && !census.deviceWaits(g_mended.at(i).record))
            g_mended.removeAt(i);
    }
}

bool justMended(const QString& record)
{
    QMutexLocker lock(&g_mendedLock);
    for (const Mended& mended : qAsConst(g_mended)) {
        if (SameRepairDevice(mended.record, record))
            return true;
    }
    return false;
}

}  // namespace

BootCensus TakeBootCensus()
{
    BootCensus census;
    census.epoch = g_upgradeEpoch.load();
    UserConfig* config = UserConfig::instance();
    bool number = false;
    const int cid = config->value(QStringLiteral("Option"), QStringLiteral("CID")).toInt(&number);
    if (!number || cid < 0 || cid > 0xFF)
        return census;
    const int models = config->modelCount();
    for (int index = 0; index < models; ++index) {
        const int mid = config->value(QStringLiteral("Drive") + QString::number(index + 1), QStringLiteral("MID")).toInt(&number);
        if (!number || mid < 0 || mid > 0xFF)
            continue;
        QStringList records{QStringLiteral("%1,0,%2,%3").arg(FirmwareFiles::MouseKind).arg(cid).arg(mid)};
        for (const int type : ReceiverTypes)
            records << QStringLiteral("%1,%2,%3,%4").arg(FirmwareFiles::ReceiverKind).arg(type).arg(cid).arg(mid);
        for (const QString& record : qAsConst(records)) {
            const QString searchName = BootSearchName(record);
            const uint8_t kind = uint8_t(ParseFailRecord(record).at(0).toInt());
            if (searchName.isEmpty() && kind == FirmwareFiles::ReceiverKind)
                continue;  // the model has no receiver of that type
            // The library finds waiting devices by an image's header: kind, CID, MID and name.
            const int count = BootDevicesForImage(FirmwareFiles::MakeHeader({0, kind, uint8_t(cid), uint8_t(mid), searchName}));
            if (count < 0)
                return census;
            if (count == 0)
                continue;
            census.waiting << WaitingDevice{record, count, RepairImageFits(record)};
        }
    }
    census.answered = true;
    forgetMendedGoneFrom(census);
    return census;
}

bool RepairImageFits(const QString& record)
{
    const QStringList fields = ParseFailRecord(record);
    if (fields.isEmpty())
        return false;
    const uint8_t kind = uint8_t(fields.at(0).toInt());
    const QString imageName = RepairImageName(record);
    // Only an image of the catalogue's name that the same search counts the device for is ever
    // offered: a receiver type it names no firmware for gets none.
    if (kind != FirmwareFiles::MouseKind && imageName.isEmpty())
        return false;
    QList<QByteArray> images;
    return FirmwareFiles::CheckRepairFirmwareFile(FirmwareFiles::BinFolder(), images,
                                                  {kind, QString(), imageName, uint8_t(fields.at(2).toInt()),
                                                   uint8_t(fields.at(3).toInt())})
           && BootDevicesForImage(images.value(0)) > 0;
}

namespace {

// The waiting devices with a fitting image that the census gives a record: all but those just
// mended.
QStringList recordsToGive(const BootCensus& census)
{
    QStringList given;
    for (const QString& record : census.records(true)) {
        if (!justMended(record))
            given << record;
    }
    return given;
}

}  // namespace

void ReconcileFailRecords(const BootCensus& census, const QList<DeviceAllInfo>& attached, bool dropStale)
{
    if (!census.current() || UpgradeRunning())
        return;
    const QStringList records = ReadFailRecords();
    const QStringList given = recordsToGive(census);
    QStringList kept;
    for (const QString& record : records) {
        const QStringList fields = ParseFailRecord(record);
        if (fields.isEmpty() || census.deviceWaits(record) || CatalogueGroupOfMid(fields.at(3).toInt()).isEmpty()) {
            kept << record;  // malformed (the repair removes it), waiting, or of a model not known
            continue;
        }
        if (dropStale && FailRecordIsStale(record, attached, &census))
            continue;
        if (!given.isEmpty() && !RecordedDeviceAttached(record, attached))
            continue;  // gone: it gives way to a device that waits
        kept << record;
    }
    for (const QString& record : given) {
        if (withoutDevice(kept, record).size() == kept.size())
            kept << record;
    }
    if (kept != records)
        writeStored(kept);
}

void PassFailRecordOn(const QString& own, const std::function<void(bool)>& done)
{
    NoteUpgradeStartOrEnd();
    {
        QMutexLocker lock(&g_mendedLock);
        g_mended << Mended{own, g_upgradeEpoch.load()};
    }
    changeFailRecords([own] { writeStored(withoutDevice(readStored(), own)); });
    passOnPool().start([own, done] {
        const BootCensus census = TakeBootCensus();
        changeFailRecords([own, census, done] {
            QStringList records = withoutDevice(readStored(), own);
            if (census.answered) {
                for (const QString& record : recordsToGive(census)) {
                    if (withoutDevice(records, record).size() == records.size())
                        records << record;
                }
            }
            writeStored(records);
            if (done)
                done(!records.isEmpty());
        });
    });
}
