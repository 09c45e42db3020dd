// The settings page's firmware update: the two update buttons start a check that a 1000 ms
// timer moves through its steps; the library's status callback (device/FirmwareUpgrade)
// reports progress and the outcome.
#include "pages/settings/FormSetting.h"

#include "ui_FormSetting.h"

#include "common/DialogFrame.h"
#include "common/PostMsg.h"
#include "common/ProgramWaits.h"
#include "common/TraceLog.h"
#include "common/UserConfig.h"
#include "device/DataCallback.h"
#include "device/DeviceRecords.h"
#include "device/FirmwareFiles.h"
#include "device/FirmwareUpgrade.h"
#include "device/RepairRecords.h"
#include "device/SharedFlags.h"
#include "device/Worker.h"
#include "device/QuitRefusal.h"
#include "dialogs/Progress.h"
#include "dialogs/UpDateWarning.h"

#include <QDebug>
#include <QTimer>

namespace {

// The progress dialog and the warning stand this far left of and above the page's centre.
constexpr int DialogShiftLeft = 75;
constexpr int DialogShiftUp = 65;

// Reads one value from the catalogue's group by key. Callers turn missing values into numbers with
// toInt(), so a missing CID or MID becomes 0.
QString catalogueValue(const QString& group, const char* key)
{
    return UserConfig::instance()->value(group, QLatin1String(key));
}

}  // namespace

void FormSetting::on_Mouse_clicked()
{
    startUpdateCheck(true);
}

void FormSetting::on_Receive_clicked()
{
    startUpdateCheck(false);
}

// Starts a check only when no update is running, this device was not already found up to date
// (latest 0), and the other device's check timer is off. Otherwise, if latest is 1, the button
// just shows the up-to-date text again. If the other check is busy, nothing happens.
void FormSetting::startUpdateCheck(bool mouse)
{
    // Refreshed on every click because steps 0 and 1 choose the receiver's catalogue key, the
    // repair search and the outcome from it.
    DongleType = CurrentDeviceVersions(CurrentDeviceRecord(), MainPageDeviceList).receiverType;
    uint8_t& latest = mouse ? MouseLatestVersion : DongleLatestVersion;
    const uint8_t otherCheck = mouse ? DongleCheckTimerEnable : MouseCheckTimerEnable;
    QToolButton* button = mouse ? ui->Mouse : ui->Receive;
    if (DongleUpdate.load() != UpdateRunning && MouseUpdate.load() != UpdateRunning && latest == 0 && otherCheck == 0) {
        // Both buttons stay disabled until showUpdateState re-enables them at the check's end.
        ui->Mouse->setEnabled(false);
        ui->Receive->setEnabled(false);
        if (ManualUpdateActive.load() == 0)
            ManualUpdateActive = 1;
        UpdateStep = 0;
        // SetVer is called for both devices, the clicked one first (2 is the mouse and 1 the
        // receiver, as showUpdateState uses them).
        SetVer(mouse ? 2 : 1);
        SetVer(mouse ? 1 : 2);
        FirmwareIdle = 0;
        QTimer* timer = mouse ? MouseCheckTimer : ReceiverCheckTimer;
        timer->start(ProgramWaits::scaled(CheckTimerMs));
        (mouse ? MouseCheckTimerEnable : DongleCheckTimerEnable) = 1;
    } else if (latest == 1) {
        button->setText(VerNewText);
        setUpdateStyle(button, false);
    }
}

void FormSetting::onDongleCheckTimer()
{
    // Each tick runs the current step, with the receiver's version as the page's label shows it.
    CheckVersion(UpdateStep, FirmwareFiles::ReceiverKind, ui->label_5->text());
}

void FormSetting::onMouseCheckTimer()
{
    // Same as the receiver's tick, with the mouse's version label.
    CheckVersion(UpdateStep, FirmwareFiles::MouseKind, ui->label_7->text());
}

// Fills FirmwareImages using the CID and MID that step 0 stored. *refused is only ever set, never
// cleared, and only when nothing matched while a file was skipped.
bool FormSetting::findUpdateImage(int kind, const QString& version, const QString& modelName, bool* refused)
{
    bool skipped = false;
    const bool found = FirmwareFiles::FindFirmwareFile(
        FirmwareFiles::BinFolder(), FirmwareImages,
        {uint8_t(kind), version, modelName, uint8_t(UpdateCID.load()), uint8_t(UpdateMID.load())}, &skipped);
    *refused = *refused || (!found && skipped);
    return found;
}

void FormSetting::CheckVersion(int step, int kind, QString deviceVersion)
{
    // Steps are per device, but UpdateStep is shared. The start guard lets only one check run at a
    // time, so the two never interleave.
    const bool mouse = kind == FirmwareFiles::MouseKind;
    std::atomic<int>& state = mouse ? MouseUpdate : DongleUpdate;
    const DeviceAllInfo current = CurrentDeviceRecord();
    const QString group = CatalogueModelGroup(current.modelIndex);
    bool refused = false;

    switch (step) {
    case 0: {
        // Stored for findUpdateImage, for step 1's waiting-device search and for the
        // Safe-from-any-thread CheckNewFirmware.
        UpdateCID = catalogueValue(QStringLiteral("Option"), "CID").toInt();
        UpdateMID = catalogueValue(group, "MID").toInt();
        bool found = false;
        if (mouse) {
            found = findUpdateImage(kind, deviceVersion, catalogueValue(group, "MM"), &refused);
        } else {
            ReceiverPaths.clear();
            // Any matching receiver image will do here (no version given); step 1 compares.
            const QString key = FirmwareFiles::ReceiverModelKey(DongleType.load());
            const QString name = key.isEmpty() ? QString() : UserConfig::instance()->value(group, key);
            // The "DM" key is searched even with an empty model name. Any other key needs a name,
            // and an empty key is never searched.
            if (key == QLatin1String("DM") || !name.isEmpty())
                found = findUpdateImage(kind, QString(), name, &refused);
            if (found) {
                // The count is only logged here, so the 5 it starts with has no effect on the
                // outcome.
                int count = 5;
                const QByteArray& image = FirmwareImages.first();
                AskUnlessQuitting([&] {
                    UsbUpgradeC_FindBootDevices(reinterpret_cast<const uint8_t*>(image.constData()),
                                                uint32_t(image.size()), &count);
                });
                qCDebug(kavroTrace) << "receivers waiting in boot mode:" << count;
            }
            // Only wireless records count. With a cabled current device every wireless record is a
            // candidate; otherwise only the current one is. For example, a cabled mouse and two
            // wireless receivers give two paths, and step 1 refuses with note 2.
            for (const DeviceAllInfo& r : MainPageDeviceList) {
                if (r.cableFlag != 0)
                    continue;
                if (current.cableFlag != 0)
                    ReceiverPaths << r.path;
                else if (r.path == current.path)
                    ReceiverPaths << current.path;
            }
        }
        // A skipped file gives note 3. Nothing found with a known receiver type means up to date.
        // Anything else, including receiver type 0 with no image, goes on to step 1.
        if (!found && refused)
            refuseUpdate(mouse, 3);
        else if (!found && DongleType.load() != 0)
            endUpToDate(mouse);
        else
            UpdateStep = 1;
        break;
    }
    case 1: {
        int count = 0;
        if (mouse) {
            // The mouse updates by cable only, so exactly one cabled record must be present.
            for (const DeviceAllInfo& r : MainPageDeviceList)
                count += r.cableFlag != 0 ? 1 : 0;
        } else {
            count = ReceiverPaths.size();
        }
        if (count != 1) {
            // One that waits in its boot loader is plugged in, but only the repair reaches it.
            RepairWaitDevice = count != 0 ? QString()
                                           : WaitingDeviceOfModel(uint8_t(kind), UpdateCID.load(), UpdateMID.load(),
                                                                  mouse ? 0 : DongleType.load());
            RepairWaitFits = !RepairWaitDevice.isEmpty() && RepairImageFits(RepairWaitDevice);
            // Zero devices but one waiting in its boot loader gives RepairWaitNote. Otherwise more
            // than one gives 2 and none gives 1. For example, three receivers give note 2.
            refuseUpdate(mouse, !RepairWaitDevice.isEmpty() ? RepairWaitNote : count > 1 ? 2 : 1);
            break;
        }
        bool found = false;
        if (mouse) {
            found = findUpdateImage(kind, deviceVersion, catalogueValue(group, "MM"), &refused);
        } else if (DongleType.load() == 4 || DongleType.load() == 2) {
            // The receiver's own answer decides; when it does not answer, the version the page
            // shows does (an empty version would accept any image, an older one too).
            QString version = deviceVersion;
            int word = 0;
            const QByteArray path = ReceiverPaths.first().toLocal8Bit();
            // A zero answer keeps the page's version. A nonzero one replaces it with "v" and the
            // receiver's own version text.
            if (CallUnlessQuitting([&] { return UsbFinderC_GetSlaveVersion(path.constData(), &word); }, 0))
                version = QStringLiteral("v") + FirmwareFiles::VersionText(uint32_t(word));
            const QString key = FirmwareFiles::ReceiverModelKey(DongleType.load());
            found = findUpdateImage(kind, version, UserConfig::instance()->value(group, key), &refused);
        } else {
            // Receiver types other than 2 and 4 use the "DM" key.
            found = findUpdateImage(kind, deviceVersion, catalogueValue(group, "DM"), &refused);
        }
        if (found)
            startUpgrade(mouse);
        else if (refused)
            refuseUpdate(mouse, 3);
        else
            endUpToDate(mouse);
        break;
    }
    case 2:
        // The state became "running" before the library was called.
        UpdateStep = 3;
        break;
    case 3:
        // The watchdog runs only while running. Once the callback reports an outcome, the next
        // tick runs step 4.
        if (state.load() == UpdateRunning)
            SettingsUpgradeWatchdog();
        if (state.load() != UpdateRunning)
            UpdateStep = 4;
        break;
    // Stops both timers, so a continued update must be started afresh through its button.
    case 4:
        if (mouse) {
            MouseCheckTimerEnable = 0;
            ShowMouseUpdateState();
        } else {
            DongleCheckTimerEnable = 0;
            ShowDongleUpdateState();
        }
        ContinueRequested = 0;
        ReceiverCheckTimer->stop();
        MouseCheckTimer->stop();
        ManualUpdateActive = 0;
        break;
    default:
        break;
    }
}

// showUpdateState re-enables the buttons before the note shows. Step 4 makes the next tick stop
// the timer.
void FormSetting::refuseUpdate(bool mouse, int noteCode)
{
    (mouse ? MouseUpdate : DongleUpdate) = UpdateRefused;
    showUpdateState(mouse);
    showNote(mouse, noteCode);
    UpdateStep = 4;
}

// Latest 1 makes later clicks show the up-to-date text without a new search.
void FormSetting::endUpToDate(bool mouse)
{
    (mouse ? MouseUpdate : DongleUpdate) = UpdateEnded;
    showUpdateState(mouse);
    (mouse ? MouseLatestVersion : DongleLatestVersion) = 1;
    UpdateStep = 4;
}

void FormSetting::startUpgrade(bool mouse)
{
    // value(0) is empty when the list is; ReadHeader then refuses it below.
    const QByteArray image = FirmwareImages.value(0);
    FirmwareFiles::FirmwareHeader header;
    if (!FirmwareFiles::ReadHeader(image, &header)) {
        refuseUpdate(mouse, 3);  // the search never holds one, but nothing unchecked is sent
        return;
    }
    const int kind = mouse ? FirmwareFiles::MouseKind : FirmwareFiles::ReceiverKind;
    UpdateKind = kind;
    placeCentred(m_progress, this, DialogShiftLeft, DialogShiftUp);
    m_progress->setModal(true);
    // The progress dialog starts at zero before the library can report.
    PostMsg::instance()->SendProgress(0, 3);
    m_progress->show();

    // Running before the library is called: a final report may come before the next tick.
    (mouse ? MouseUpdate : DongleUpdate) = UpdateRunning;
    // Only the mouse's upgrade gets a value name from the catalogue's CID and MID; the receiver's
    // is empty.
    const QString mouseValue =
        mouse ? MouseVersionValueName(catalogueValue(QStringLiteral("Option"), "CID"),
                                      catalogueValue(CatalogueModelGroup(CurrentDeviceRecord().modelIndex), "MID"))
              : QString();
    BeginSettingsUpgrade(image, QStringLiteral("v") + FirmwareFiles::VersionText(header.version), mouseValue);
    AskUnlessQuitting([&image] {
        UsbUpgrade_Start(reinterpret_cast<const uint8_t*>(image.constData()), uint32_t(image.size()), OnUpgradeStatus,
                         10000);
    });
    // Step 2 only moves on to step 3, where the watchdog and the outcome check run.
    UpdateStep = 2;
}

QString FormSetting::noteText(bool mouse, int noteCode) const
{
    switch (noteCode) {
    // Note 1 for the mouse is the wired-mode warning text, since a missing cabled mouse is the
    // cause.
    case 1: return mouse ? WiredModeText : NoDeviceText;
    case 2: return SameDeviceText;
    case 3: return BadFileText;
    case RepairWaitNote:
        // Picks the mends-it or no-image-fits notice and fills in the waiting device's name.
        return (RepairWaitFits ? RepairWaitText : RepairUnfitText).arg(RepairDeviceName(RepairWaitDevice));
    default: return QString();
    }
}

void FormSetting::showNote(bool mouse, int noteCode)
{
    const QString text = noteText(mouse, noteCode);
    // The wait for the repair is told in the warning: the note's line is too short for it.
    if (ContinueRequested || noteCode == RepairWaitNote) {
        m_warning->SetText(text);
        placeCentred(m_warning, this, DialogShiftLeft, DialogShiftUp);
        m_warning->setModal(true);
        m_warning->show();
        ContinueRequested = 0;
        return;
    }
    (mouse ? ui->toolButton_3 : ui->toolButton_2)->show();
    QLabel* label = mouse ? ui->label_13 : ui->label_12;
    label->setText(text);
    label->show();
    (mouse ? MouseNoteCode : ReceiverNoteCode) = noteCode;
}

void FormSetting::ShowDongleUpdateState()
{
    showUpdateState(false);
}

void FormSetting::ShowMouseUpdateState()
{
    showUpdateState(true);
}

void FormSetting::showUpdateState(bool mouse)
{
    // Set for every outcome, including a running one.
    FirmwareIdle = 1;
    const int state = (mouse ? MouseUpdate : DongleUpdate).load();
    QToolButton* button = mouse ? ui->Mouse : ui->Receive;
    if (state == UpdateEnded || state == UpdateSucceeded || state == UpdateRunning)
        SetVer(mouse ? 2 : 1);
    // Ended means no newer image, so the button reads up to date.
    if (state == UpdateEnded) {
        button->setText(VerNewText);
        setUpdateStyle(button, false);
    } else if (state == UpdateSucceeded) {
        // Its record went with the success report (PassFailRecordOn).
        setUpdateStyle(button, false);
        (mouse ? MouseNewFirmware : ReceiverUpdateAvailable) = 0;
    }
    // A running update keeps its record: only its success removes it.
    ui->Mouse->setEnabled(true);
    ui->Receive->setEnabled(true);
    UpdateStep = 4;
}

// From step 3 with an outcome known, the first pass moves to step 4 and the second runs step 4,
// which stops the timers. Already at step 4, the first pass stops them and the second finds no
// active timer.
void FormSetting::finishEndedCheck()
{
    // Steps 3 and 4 still to run once the outcome is known; at most two ticks.
    for (int tick = 0; tick < 2; ++tick) {
        if (ReceiverCheckTimer->isActive() && UpdateStep >= 3 && DongleUpdate.load() != UpdateRunning)
            onDongleCheckTimer();
        else if (MouseCheckTimer->isActive() && UpdateStep >= 3 && MouseUpdate.load() != UpdateRunning)
            onMouseCheckTimer();
    }
}

void FormSetting::SlotContinue(int)
{
    // The confirm may come before the check's timer ran its last steps; without this the
    // other device's update would be refused as "a check still runs".
    finishEndedCheck();
    const int receiverState = DongleUpdate.load();
    // Continues with the mouse when it has new firmware and the receiver's update succeeded or
    // ended.
    if (MouseNewFirmware.load() != 0 && (receiverState == UpdateSucceeded || receiverState == UpdateEnded)) {
        ContinueRequested = 1;
        on_Mouse_clicked();
    }
    const int mouseState = MouseUpdate.load();
    // If the mouse's check started just above, its enable flag makes this receiver click do
    // nothing unless the receiver was already found up to date.
    if (ReceiverUpdateAvailable.load() != 0 && (mouseState == UpdateSucceeded || mouseState == UpdateEnded)) {
        ContinueRequested = 1;
        on_Receive_clicked();
    }
}
