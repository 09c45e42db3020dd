#include "device/FirmwareUpgrade.h"

#include "common/PostMsg.h"
#include "common/ProgramWaits.h"
#include "common/Registry.h"
#include "common/UserConfig.h"
#include "device/DataCallback.h"
#include "device/DeviceRecords.h"
#include "device/FirmwareFiles.h"
#include "device/SharedFlags.h"
#include "device/Worker.h"
#include "device/QuitRefusal.h"

#include "HIDUsb.h"

#include <QMutex>
#include <QMutexLocker>

#include <chrono>

std::atomic<int> DongleUpdate{UpdateRefused};
std::atomic<int> MouseUpdate{UpdateRefused};
std::atomic<int> DongleType{0};
std::atomic<int> UpdateKind{0};
std::atomic<int> UpdateMID{0};
std::atomic<uint8_t> RepairBusy{0};

namespace {

QString registryKey()
{
    return QString::fromLatin1(MouseVersionRegistryKey);
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One started upgrade: ended by its final report or by the watchdog, whichever comes first.
class UpgradeWatch {
public:
    void start()
    {
        m_lastReport = nowMs();
        m_state = Running;
    }
    void reported() { m_lastReport = nowMs(); }
    // The final report arrived: true when it ends the upgrade.
    bool finishByReport()
    {
        int running = Running;
        return m_state.compare_exchange_strong(running, Finished);
    }
    // True when the upgrade was running and nothing was reported for the watchdog time.
    bool finishByWatchdog()
    {
        if (m_state.load() != Running || nowMs() - m_lastReport.load() < ProgramWaits::scaled(UpgradeWatchdogMs))
            return false;
        int running = Running;
        return m_state.compare_exchange_strong(running, TimedOut);
    }
    bool running() const { return m_state.load() == Running; }
    bool timedOut() const { return m_state.load() == TimedOut; }

private:
    enum { Idle, Running, Finished, TimedOut };
    std::atomic<int> m_state{Idle};
    std::atomic<qint64> m_lastReport{0};
};

UpgradeWatch g_settingsWatch;
UpgradeWatch g_repairWatch;

QMutex g_textsLock;
QString g_versionText;        // guarded by g_textsLock
QString g_mouseVersionValue;  // guarded by g_textsLock
QStringList g_repairRecord;   // guarded by g_textsLock
// The images last handed to the library: their bytes stay valid while it flashes. GUI thread.
QByteArray g_settingsImage;
QByteArray g_repairImage;

enum class Report { Ignored, Progress, Success, Failure };

Report decode(const uint8_t* status)
{
    if (!status || status[0] != 7)
        return Report::Ignored;
    if (status[1] == 1)
        return Report::Progress;
    if (status[1] == 2)
        return status[2] == 1 ? Report::Success : Report::Failure;
    return Report::Ignored;
}

}  // namespace

QString SettingsUpgradeRecord()
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(UpdateKind.load())
        .arg(DongleType.load())
        .arg(UpdateCID.load())
        .arg(UpdateMID.load());
}

namespace {

// A settings-page upgrade failed (reported or timed out): the record for the repair.
void failSettingsUpgrade()
{
    MouseNewFirmware = 0;
    ReceiverUpdateAvailable = 0;
    int running = UpdateRunning;
    DongleUpdate.compare_exchange_strong(running, UpdateFailed);
    running = UpdateRunning;
    MouseUpdate.compare_exchange_strong(running, UpdateFailed);
    PostMsg::instance()->SendProgress(0, 1);
    WriteFailRecord(SettingsUpgradeRecord());
    NoteUpgradeStartOrEnd();
}

// The dialog's slots run queued: the shared values and the record are final before they run.
void failRepair()
{
    const QStringList record = RepairFailRecord();
    if (!record.isEmpty())
        WriteFailRecord(record.join(QLatin1Char(',')));
    NoteUpgradeStartOrEnd();
    FirmwareIdle = 1;
    RepairBusy = 0;
    PostMsg::instance()->SendAutoRepair(1);
    PostMsg::instance()->SendUpDateButton(false);
}

}  // namespace

QStringList ParseFailRecord(const QString& record)
{
    // Four fields of at most nine digits and their commas: a longer text is never split.
    if (record.size() > 4 * 9 + 3)
        return {};
    const QStringList fields = record.split(QLatin1Char(','));
    if (fields.size() != 4)
        return {};
    for (const QString& field : fields) {
        // Plain decimal digits, short enough for an int.
        if (field.isEmpty() || field.size() > 9)
            return {};
        for (const QChar c : field) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        }
    }
    return fields;
}

bool UpgradeRunning()
{
    return g_settingsWatch.running() || g_repairWatch.running() || MouseUpdate.load() == UpdateRunning
           || DongleUpdate.load() == UpdateRunning;
}

bool FailRecordIsStale(const QString& record, const QList<DeviceAllInfo>& attached, const BootCensus* census)
{
    const QStringList fields = ParseFailRecord(record);
    if (fields.isEmpty() || UpgradeRunning())
        return false;
    const int kind = fields.at(0).toInt();
    const int type = fields.at(1).toInt();
    const int cid = fields.at(2).toInt();
    const int mid = fields.at(3).toInt();
    if ((kind != FirmwareFiles::MouseKind && kind != FirmwareFiles::ReceiverKind) || cid > 0xFF || mid > 0xFF)
        return false;
    // The record's device in its boot loader keeps the repair of it (a receiver of another type
    // is another device).
    const int waitingType = kind == FirmwareFiles::ReceiverKind ? type : 0;
    if (census ? census->deviceWaits(record) : BootDevicesOfModel(uint8_t(kind), cid, mid, waitingType) != 0)
        return false;
    for (const DeviceAllInfo& device : attached) {
        // An unidentified device (no CID or MID) is no device of the record's model.
        if ((device.cid == 0 && device.mid == 0) || device.cid != cid || device.mid != mid)
            continue;
        if (kind == FirmwareFiles::MouseKind) {
            if (DeviceOnLine(device.path.toLocal8Bit()))
                return true;
        } else if (device.cableFlag == 0 && (type == 0 || RepairReceiverType(device.kind) == type)) {
            return true;
        }
    }
    return false;
}

int BootDevicesForImage(const QByteArray& image)
{
    int count = 0;
    const auto bytes = reinterpret_cast<const uint8_t*>(image.constData());
    if (!CallUnlessQuitting([&] { return UsbUpgradeC_FindBootDevices(bytes, uint32_t(image.size()), &count); }, 0))
        return -1;
    return count;
}

namespace {

// The receiver types a search goes through: the one given, or all for 0; a mouse has none.
QList<int> searchedTypes(uint8_t kind, int type)
{
    if (kind != FirmwareFiles::ReceiverKind)
        return {0};
    return type != 0 ? QList<int>{type} : QList<int>{1, 2, 4, 8};
}

}  // namespace

int BootDevicesOfModel(uint8_t kind, int cid, int mid, int type)
{
    // The library finds such devices by an image's header: kind, CID, MID and, for a receiver,
    // the name of its type's image (its boot loader counts itself for its own type only).
    int total = 0;
    for (const int t : searchedTypes(kind, type)) {
        const QString name = BootSearchName(QStringLiteral("%1,%2,%3,%4").arg(kind).arg(t).arg(cid).arg(mid));
        if (kind == FirmwareFiles::ReceiverKind && name.isEmpty())
            continue;
        const int count = BootDevicesForImage(FirmwareFiles::MakeHeader({0, kind, uint8_t(cid), uint8_t(mid), name}));
        if (count < 0)
            return -1;
        total += count;
    }
    return total;
}

QString WaitingDeviceOfModel(uint8_t kind, int cid, int mid, int type)
{
    for (const int t : searchedTypes(kind, type)) {
        if (BootDevicesOfModel(kind, cid, mid, t) > 0)
            return QStringLiteral("%1,%2,%3,%4").arg(kind).arg(t).arg(cid).arg(mid);
    }
    return QString();
}

QStringList RepairFailRecord()
{
    QMutexLocker lock(&g_textsLock);
    return g_repairRecord;
}

void SetRepairFailRecord(const QStringList& fields)
{
    QMutexLocker lock(&g_textsLock);
    g_repairRecord = fields;
}

void BeginSettingsUpgrade(const QByteArray& image, const QString& versionText, const QString& mouseVersionValue)
{
    g_settingsImage = image;
    {
        QMutexLocker lock(&g_textsLock);
        g_versionText = versionText;
        g_mouseVersionValue = mouseVersionValue;
    }
    // Written before the device is touched, removed by success only: an update that the
    // program does not see to its end (a quit, a crash, a kill) leaves the device in its boot
    // loader, and the next start must offer the repair.
    WriteFailRecord(SettingsUpgradeRecord());
    NoteUpgradeStartOrEnd();
    g_settingsWatch.start();
}

void OnUpgradeStatus(uint8_t* status)
{
    const Report report = decode(status);
    if (report == Report::Ignored)
        return;
    g_settingsWatch.reported();
    PostMsg* hub = PostMsg::instance();
    if (report == Report::Progress) {
        if (!g_settingsWatch.running())
            return;
        if (DongleUpdate.load() == UpdateRunning)
            hub->SendProgress(status[2], 0);
        if (MouseUpdate.load() == UpdateRunning)
            hub->SendProgress(status[2], 0);
        return;
    }
    if (!g_settingsWatch.finishByReport()) {
        // After the watchdog gave up: a late success means the device is fine after all.
        if (report == Report::Success && g_settingsWatch.timedOut())
            PassFailRecordOn(SettingsUpgradeRecord());
        return;
    }
    if (report == Report::Failure) {
        failSettingsUpgrade();
        return;
    }
    QString text;
    QString mouseValue;
    {
        QMutexLocker lock(&g_textsLock);
        text = g_versionText;
        mouseValue = g_mouseVersionValue;
    }
    int running = UpdateRunning;
    if (DongleUpdate.compare_exchange_strong(running, UpdateSucceeded)) {
        hub->SendProgress(0, 2);
        hub->SendLabelText(0, text);
    }
    running = UpdateRunning;
    if (MouseUpdate.compare_exchange_strong(running, UpdateSucceeded)) {
        if (!mouseValue.isEmpty())
            Registry::setValue(registryKey(), mouseValue, text);
        hub->SendProgress(0, 2);
        hub->SendLabelText(1, text);
    }
    // Its own record goes; another device that waits in its boot loader keeps the offer.
    PassFailRecordOn(SettingsUpgradeRecord());
}

bool SettingsUpgradeWatchdog()
{
    if (!g_settingsWatch.finishByWatchdog())
        return false;
    failSettingsUpgrade();
    return true;
}

void BeginRepairUpgrade(const QByteArray& image)
{
    g_repairImage = image;
    RepairBusy = 0;
    // As for the settings page's upgrade: the record stays unless the repair ends well.
    const QStringList record = RepairFailRecord();
    if (!record.isEmpty())
        WriteFailRecord(record.join(QLatin1Char(',')));
    NoteUpgradeStartOrEnd();
    g_repairWatch.start();
}

void OnRepairStatus(uint8_t* status)
{
    const Report report = decode(status);
    if (report == Report::Ignored)
        return;
    g_repairWatch.reported();
    if (report == Report::Progress) {
        if (!g_repairWatch.running())
            return;
        RepairBusy = 1;
        PostMsg::instance()->SendAutoRepairProgress(status[2]);
        return;
    }
    if (!g_repairWatch.finishByReport()) {
        if (report == Report::Success && g_repairWatch.timedOut())
            PassFailRecordOn(RepairFailRecord().join(QLatin1Char(',')));
        return;
    }
    if (report == Report::Failure) {
        failRepair();
        return;
    }
    // Only the repaired device's record goes: another device's keeps the offer.
    PassFailRecordOn(RepairFailRecord().join(QLatin1Char(',')),
                     [](bool recordsLeft) { PostMsg::instance()->SendUpDateButton(!recordsLeft); });
    FirmwareIdle = 1;
    RepairBusy = 0;
    PostMsg::instance()->SendAutoRepair(0);
}

bool RepairUpgradeRunning()
{
    return g_repairWatch.running();
}

bool RepairUpgradeWatchdog()
{
    if (!g_repairWatch.finishByWatchdog())
        return false;
    failRepair();
    return true;
}
