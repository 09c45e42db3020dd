// The automatic repair after a failed firmware update, through the simulated library: the
// whole road from a failed update on the settings page to the repaired receiver's tile, the
// repair dialog's record and device-count cases, its close rules, a library that never
// finishes, and the choice page's receiver flow choosing between re-pairing and a repair.
#include "common/MacroSetting.h"
#include "common/PostMsg.h"
#include "common/ProgramWaits.h"
#include "common/Registry.h"
#include "common/UserConfig.h"
#include "common/LanguageFile.h"
#include "device/CurrentDevice.h"
#include "device/DataCallback.h"
#include "device/DeviceRecords.h"
#include "device/FirmwareFiles.h"
#include "device/FirmwareUpgrade.h"
#include "device/QuitRefusal.h"
#include "device/RepairRecords.h"
#include "device/SharedFlags.h"
#include "device/Worker.h"
#include "dialogs/Progress.h"
#include "dialogs/UpDateWarning.h"
#include "pages/settings/FormSetting.h"
#include "pages/settings/UpDateRepair.h"
#include "shell/ChoiceDevices.h"
#include "shell/ChoiceFlows.h"
#include "shell/DialogChange.h"
#include "shell/DialogMain.h"
#include "support/FirmwareWorld.h"
#include "support/HidSimScript.h"
#include "support/HubRecorder.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWorld.h"
#include "support/Wait.h"
#include "support/TestEnv.h"

#include "HIDUsbControl.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The shipped catalogue's model with update buttons (MID 6, receiver firmware "KVR-1K").
constexpr uint8_t Pico = 6;
// The model with 1, 2 and 4 kHz receivers (MID 1, "KVM-VELA").
constexpr uint8_t Vela = 1;

QString registryKey()
{
    return QString::fromLatin1(MouseVersionRegistryKey);
}

QString failRecord()
{
    return FirmwareWorld::failRecord();
}

void setFailRecord(const QString& record)
{
    FirmwareWorld::setFailRecord(record);
}

// Every record kept, ";" between them: the first one as the one value holds it.
QString failRecords()
{
    return ReadFailRecords().join(QLatin1Char(';'));
}

// What the choice page offers, for the message of a check of it that fails.
QString repairOffer(QWidget* window)
{
    const auto* button = window->findChild<QPushButton*>(QStringLiteral("Repair"));
    const auto* note = window->findChild<DialogChange*>()->findChild<QLabel*>(QStringLiteral("RepairNote"));
    return QStringLiteral("Repair %1, records \"%2\", note \"%3\"")
        .arg(button->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"), failRecords(), note->text());
}

// The choice page's note of that element (RepairWaiting while Repair is offered) on these devices.
QString choiceNoteFor(const QString& devices, const QString& element = QStringLiteral("RepairWaiting"))
{
    QString found;
    loadLanguageSection(0, QStringLiteral("DialogChange"), {element},
                        [&found](const QString&, const QString& text) { found = text; });
    return found.arg(devices);
}

QString languageText(const QString& element, int language = 0, const QString& section = QStringLiteral("AutoRepair"))
{
    QString found;
    loadLanguageSection(language, section, {element},
                        [&found](const QString&, const QString& text) { found = text; });
    return found;
}

QString toolText(QWidget* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("ToolText"))->text();
}

bool confirmShown(QWidget* dialog)
{
    return dialog->findChild<QToolButton*>(QStringLiteral("NewHong"))->isVisibleTo(dialog);
}

int upgradeCalls()
{
    return SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")) + SimScript::countCalls(QStringLiteral("UsbUpgradeC_FindBootDevices"));
}

void pressEscape(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The program's window, shown on the devices of the test.
struct LoadedWindow {
    ModalAnswerer answerer;  // closes the busy dialog of the load
    linktest::HubRecorder hub;
    DialogMain window;

    // Clicks the first tile once it shows and waits for its load: the settings page, or null.
    FormSetting* loadFirstTile()
    {
        window.show();
        SimScript::settle();
        const int mark = hub.mark();
        if (!::loadFirstTile(window, hub))
            return nullptr;
        // The load's busy dialog ends by resetting the settings page's update check: an update
        // asked before that (a click the dialog would have kept from the page) is dropped.
        const bool busyEnded = SimScript::deliverUntil([&] { return hub.events().mid(mark).contains(QStringLiteral("Setver(4)")); });
        return busyEnded ? window.findChild<FormSetting*>() : nullptr;
    }

    // The first tile's update of the mouse or the receiver on the settings page, failing as
    // the library is scripted, and the confirm back to the choice page: true once there.
    bool failUpdate(bool mouse)
    {
        FormSetting* page = loadFirstTile();
        auto* button = page ? page->findChild<QToolButton*>(mouse ? QStringLiteral("Mouse") : QStringLiteral("Receive"))
                            : nullptr;
        if (!button || !button->isVisibleTo(page))
            return false;
        button->click();
        std::atomic<int>& state = mouse ? MouseUpdate : DongleUpdate;
        if (!SimScript::deliverUntil([&] { return state.load() == UpdateFailed && ManualUpdateActive.load() == 0; }))
            return false;
        page->progressDialog()->findChild<QToolButton*>(QStringLiteral("NewHong"))->click();
        return SimScript::deliverUntil([&] { return window.currentPage() == int(DialogMain::ChoicePage); });
    }

    QPushButton* repairButton() { return window.findChild<QPushButton*>(QStringLiteral("Repair")); }
    // The repair note above the tiles; empty while it is hidden.
    QString choiceNote()
    {
        const auto* note = window.findChild<DialogChange*>()->findChild<QLabel*>(QStringLiteral("RepairNote"));
        return note->isVisible() ? note->text() : QString();
    }

    // Waits until the choice page says `note` and offers Repair or not, with these records; else a
    // message saying what it found.
    QString noteIs(const QString& note, bool offered, const QString& records)
    {
        const bool shown = SimScript::deliverUntil([&] {
            return choiceNote() == note && repairButton()->isVisible() == offered && failRecords() == records;
        });
        return shown ? QString()
                     : QStringLiteral("waited for the note \"%1\", Repair %2, records \"%3\"; found ")
                               .arg(note, offered ? QStringLiteral("shown") : QStringLiteral("hidden"), records)
                           + repairOffer(&window);
    }

    // Waits until the choice page offers Repair for exactly these records (";" between them;
    // none: no offer) and its note names `devices`; else a message saying what it found.
    QString offerFor(const QString& records, const QString& devices)
    {
        const QString note = records.isEmpty() ? QString() : choiceNoteFor(devices);
        const bool shown = SimScript::deliverUntil([&] {
            return failRecords() == records && repairButton()->isVisible() == !records.isEmpty()
                   && (note.isEmpty() || choiceNote() == note);
        });
        return shown ? QString()
                     : QStringLiteral("waited for records \"%1\" and the note on %2; found ").arg(records, devices)
                           + repairOffer(&window);
    }

    // Clicks Repair and confirms the dialog once it has its outcome: the text it showed then.
    QString repair()
    {
        QString shownText;
        answerer.on(QStringLiteral("UpDateRepair"), [&](QWidget* dialog) {
            ModalAnswerer::answerWhen(dialog, confirmShown, [&](QWidget* shownDialog, bool) {
                shownText = toolText(shownDialog);
                shownDialog->findChild<QToolButton*>(QStringLiteral("NewHong"))->click();
            });
        });
        repairButton()->click();
        return answerer.waitForNext() ? shownText : QStringLiteral("no repair dialog");
    }
};

}  // namespace

class FirmwareRepairTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_world = std::make_unique<FirmwareWorld>(); }
    void cleanup() { m_world.reset(); }

    void failedUpdateIsRepairedFromTheChoicePage();
    void repairOfAFailedMouseUpdate_data();
    void repairOfAFailedMouseUpdate();
    void deviceLeftInItsBootLoaderKeepsTheRepair();
    void receiverPluggedInAgainInItsBootLoaderIsOffered();
    void repairPassesTheRecordOn_data();
    void repairPassesTheRecordOn();
    void staleRecord_data();
    void staleRecord();
    void repairCases_data();
    void repairCases();
    void closeIsRefusedWhileTheRepairRuns();
    void silentRepairEndsAsAFailure();
    void brokenImageKeepsTheRecord();
    void choicePageOffersNoOlderReceiverImage();
    void updateThatEndsWellLeavesTheOtherWaitingDevicesRecord();
    void updateThatEndsWellPassesTheRecordsOn();
    void receiverIsRepairedWhileTheRecordedMouseIsGoneForGood();
    void recordOfADeviceNotFoundGivesWay_data();
    void recordOfADeviceNotFoundGivesWay();
    void receiverWaitingWithoutARecordGetsTheImageOfItsType();
    void waitingDevicesAreRepairedEachOnItsOwn();
    void recordsOfDevicesAwayOutlastARestart();
    void waitingDeviceThatNoImageFitsIsNotOffered_data();
    void waitingDeviceThatNoImageFitsIsNotOffered();
    void whatWaitsIsNamedBesideTheTiles();
    void goneReceiverGivesWayToOneOfAnotherType();
    void dialogAsksForTheDevicesItCouldRepair_data();
    void dialogAsksForTheDevicesItCouldRepair();
    void deviceUnpluggedDuringItsRepairIsAskedForAgain();
    void successWhileTheDeviceStillWaitsGivesNoRecordBack();
    void repairClickedBeforeTheCensusLeavesTheGuiThreadFree();
    void settingsPageSaysNoFileFitsTheWaitingReceiver();
    void recordsBesideTheFirstSurviveDamage();
    void mouseOutOfReachIsNotMendedInsteadOfItsReceiver();

private:
    void writeReceiverImage(uint32_t version, const char* name = "r.bin")
    {
        m_world->writeImage(QLatin1String(name), version, FirmwareFiles::ReceiverKind, Pico, "KVR-1K");
    }
    // A cable Pico with its 1 kHz receiver (firmware 1.00), a newer image for each in the folder.
    struct PicoAndReceiver {
        SimScript::Device cable;
        int receiver;
    };
    PicoAndReceiver addPicoAndReceiverWithImages()
    {
        const SimScript::Device cable = SimScript::addCableMouse(Pico);
        const int receiver = SimScript::addInterface(SimScript::Receiver1kPid, 0, cable.mouse, false, 0, 0x0100);
        writeReceiverImage(0x0102);
        m_world->writeImage(QStringLiteral("m.bin"), 0x0107, FirmwareFiles::MouseKind, Pico, "KVM-PICO");
        return {cable, receiver};
    }
    // Receiver images of the model Vela (MID 1) for its three types, each of its own version.
    void writeVelaReceiverImages(bool with2k = true)
    {
        m_world->writeImage(QStringLiteral("v1.bin"), 0x0111, FirmwareFiles::ReceiverKind, Vela, "KVR-1K");
        if (with2k)
            m_world->writeImage(QStringLiteral("v2.bin"), 0x0122, FirmwareFiles::ReceiverKind, Vela, "KVR-2K");
        m_world->writeImage(QStringLiteral("v4.bin"), 0x0144, FirmwareFiles::ReceiverKind, Vela, "KVR-4K");
    }
    // A receiver of the Vela without its mouse, waiting in its boot loader.
    static int addWaitingVelaReceiver(const char* pid, int kind)
    {
        const int receiver = SimScript::addInterface(pid, kind, -1, false, 0, 0x0100);
        HidSim_SetInterfaceBootMode(receiver, 1, SimScript::Cid, Vela);
        return receiver;
    }
    static int receiverVersion(int receiver)
    {
        int version = 0;
        UsbFinderC_GetSlaveVersion(SimScript::path(receiver).constData(), &version);
        return version;
    }

    // A 1 kHz receiver of the model with its mouse; in its boot loader when `boot`.
    int addReceiver(bool boot, int version = 0x0100)
    {
        const int mouse = SimScript::addMouse(Pico);
        const int receiver = SimScript::addInterface(SimScript::Receiver1kPid, 0, mouse, false, 0, version);
        if (boot)
            HidSim_SetInterfaceBootMode(receiver, 1, SimScript::Cid, Pico);
        return receiver;
    }

    // A 1 kHz receiver of the Pico waiting in its boot loader, recorded, with an image for it.
    int addRecordedWaitingReceiver()
    {
        const int receiver = addReceiver(true);
        writeReceiverImage(0x0102);
        setFailRecord(QStringLiteral("211,1,10,6"));
        return receiver;
    }

    std::unique_ptr<FirmwareWorld> m_world;
};

// A scripted failure on the settings page, the confirm back to the choice page, Repair, and
// the receiver working again with the image's version.
void FirmwareRepairTest::failedUpdateIsRepairedFromTheChoicePage()
{
    const int receiver = addReceiver(false);
    const QByteArray path = SimScript::path(receiver);
    writeReceiverImage(0x0102);
    HidSim_ScriptFirmware(2, 0, 0);
    LoadedWindow program;
    FormSetting* page = program.loadFirstTile();
    QVERIFY2(page, "the first tile's settings page did not load");
    QCOMPARE(ChoiceDeviceList.size(), 1);
    QVERIFY(page->findChild<QToolButton*>(QStringLiteral("Receive"))->isVisibleTo(page));

    page->findChild<QToolButton*>(QStringLiteral("Receive"))->click();
    QVERIFY(SimScript::deliverUntil([] { return DongleUpdate.load() == UpdateFailed && ManualUpdateActive.load() == 0; }));
    Progress* progress = page->progressDialog();
    QCOMPARE(progress->findChild<QLabel*>(QStringLiteral("label"))->text(), progress->FailText);
    QCOMPARE(failRecord(), QStringLiteral("211,1,10,6"));
    QCOMPARE(int(MouseNewFirmware), 0);
    QCOMPARE(int(ReceiverUpdateAvailable), 0);
    QCOMPARE(int(MouseUpdate), 0);  // nothing chained
    int count = 5;
    UsbFinderC_FindHidDevicesByDefaultDeviceId(SimScript::VendorId, SimScript::Receiver1kPid, &count);
    QCOMPARE(count, 0);  // waiting in its boot loader

    progress->findChild<QToolButton*>(QStringLiteral("NewHong"))->click();
    QVERIFY(SimScript::deliverUntil([&] { return program.window.currentPage() == int(DialogMain::ChoicePage); }));
    SimScript::settle();
    auto* repair = program.window.findChild<QPushButton*>(QStringLiteral("Repair"));
    QVERIFY2(repair->isVisible(), qPrintable(repairOffer(&program.window)));

    HidSim_ScriptFirmware(4, 0, 1);
    QList<int> percentages;
    QList<bool> buttonHidden;
    QObject listener;
    connect(PostMsg::instance(), &PostMsg::SigAutoRepairProgress, &listener, [&](int v) { percentages << v; });
    connect(PostMsg::instance(), &PostMsg::SigUpDateButton, &listener, [&](bool hide) { buttonHidden << hide; });
    int shownPercent = -1;
    QString outcome;
    program.answerer.on(QStringLiteral("UpDateRepair"), [&](QWidget* dialog) {
        ModalAnswerer::answerWhen(dialog, confirmShown, [&](QWidget* shownDialog, bool shown) {
            if (shown)
                shownPercent = shownDialog->findChild<QSpinBox*>(QStringLiteral("spinBox"))->value();
            outcome = toolText(shownDialog);
            shownDialog->findChild<QToolButton*>(QStringLiteral("NewHong"))->click();
        });
    });
    repair->click();
    QVERIFY(program.answerer.waitForNext());
    QCOMPARE(program.answerer.handled().count(QStringLiteral("UpDateRepair")), 1);
    QCOMPARE(percentages, (QList<int>{25, 50, 75, 100}));
    QCOMPARE(shownPercent, 100);
    QCOMPARE(outcome, languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(failRecords(), QString());
    // Once the census that passes records on is in.
    QVERIFY(SimScript::deliverUntil([&] { return !buttonHidden.isEmpty(); }));
    QCOMPARE(buttonHidden, QList<bool>{true});
    QVERIFY2(!repair->isVisible(), qPrintable(repairOffer(&program.window)));
    QCOMPARE(int(FirmwareIdle), 1);
    int version = 0;
    QVERIFY(UsbFinderC_GetSlaveVersion(path.constData(), &version));
    QCOMPARE(version, 0x0102);
    QVERIFY(SimScript::deliverUntil([] { return ChoiceDeviceList.size() == 1; }));
    QVERIFY(program.window.findChild<QToolButton*>(QStringLiteral("btn0")));
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

void FirmwareRepairTest::repairOfAFailedMouseUpdate_data()
{
    QTest::addColumn<bool>("cameBack");
    QTest::newRow("the mouse waits in its boot loader: repaired") << false;
    QTest::newRow("the mouse came back working: nothing to repair") << true;
}

// A failed update of a mouse on its cable leaves the record and the mouse in its boot loader;
// the choice page offers Repair. A mouse that waits there is repaired; one that came back
// working (its boot loader started the old firmware again) leaves nothing to repair: Repair
// says so, flashes nothing, and the record goes with the offer and its note.
void FirmwareRepairTest::repairOfAFailedMouseUpdate()
{
    QFETCH(bool, cameBack);
    const SimScript::Device cable = SimScript::addCableMouse(Pico);
    m_world->writeImage(QStringLiteral("m.bin"), 0x0107, FirmwareFiles::MouseKind, Pico, "KVM-PICO");
    HidSim_ScriptFirmware(2, 0, 0);
    LoadedWindow program;
    FormSetting* page = program.loadFirstTile();
    QVERIFY2(page, "the first tile's settings page did not load");
    QVERIFY(page->findChild<QToolButton*>(QStringLiteral("Mouse"))->isVisibleTo(page));
    page->findChild<QToolButton*>(QStringLiteral("Mouse"))->click();
    QVERIFY(SimScript::deliverUntil([] { return MouseUpdate.load() == UpdateFailed && ManualUpdateActive.load() == 0; }));
    QCOMPARE(failRecord(), QStringLiteral("210,0,10,6"));
    QVERIFY(!UsbFinderC_GetDeviceOnLine(cable.path.constData()));  // in its boot loader

    page->progressDialog()->findChild<QToolButton*>(QStringLiteral("NewHong"))->click();
    QVERIFY(SimScript::deliverUntil([&] { return program.window.currentPage() == int(DialogMain::ChoicePage); }));
    SimScript::settle();
    auto* repair = program.window.findChild<QPushButton*>(QStringLiteral("Repair"));
    auto* note = program.window.findChild<DialogChange*>()->findChild<QLabel*>(QStringLiteral("RepairNote"));
    const QString offer = program.offerFor(QStringLiteral("210,0,10,6"), QStringLiteral("KVM-PICO"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    if (cameBack) {
        HidSim_SetMouseBootMode(cable.mouse, 0);
        QVERIFY(SimScript::deliverUntil([&] { return UsbFinderC_GetDeviceOnLine(cable.path.constData()) != 0; }));
        SimScript::settle();
        // A rescan after the start's leaves the offer to Repair.
        QVERIFY2(repair->isVisible(), qPrintable(repairOffer(&program.window)));
    }

    HidSim_ScriptFirmware(2, 0, 1);
    QString shownText;
    program.answerer.on(QStringLiteral("UpDateRepair"), [&](QWidget* dialog) {
        ModalAnswerer::answerWhen(dialog, [&](QWidget* d) { return cameBack || confirmShown(d); },
                                  [&](QWidget* shownDialog, bool) {
                                      shownText = toolText(shownDialog);
                                      pressEscape(shownDialog);
                                  });
    });
    HidSim_ClearCallLog();
    repair->click();
    QVERIFY(program.answerer.waitForNext());
    QCOMPARE(shownText, languageText(cameBack ? QStringLiteral("ToolText") : QStringLiteral("UpdateSuccess")));
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")), cameBack ? 0 : 1);
    QCOMPARE(failRecords(), QString());
    QVERIFY2(SimScript::deliverUntil([&] { return !repair->isVisible() && !note->isVisible(); }),
             qPrintable(repairOffer(&program.window)));
    QVERIFY(SimScript::deliverUntil([&] { return UsbFinderC_GetDeviceOnLine(cable.path.constData()) != 0; }));
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// Two failed updates in a row, the receiver's and then its mouse's on the cable: the record
// holds only the mouse's. Repair mends the mouse, and the receiver, still in its boot loader,
// keeps the offer: the record names it now, also for the next start. Its update on the mouse's
// settings page says that it waits for the repair; the second Repair mends it.
void FirmwareRepairTest::deviceLeftInItsBootLoaderKeepsTheRepair()
{
    const PicoAndReceiver devices = addPicoAndReceiverWithImages();
    const SimScript::Device& cable = devices.cable;
    const int receiver = devices.receiver;
    const QString repairNote = choiceNoteFor(QStringLiteral("KVR-1K (KVM-PICO)"));
    HidSim_ScriptFirmware(2, 0, 0);
    auto program = std::make_unique<LoadedWindow>();
    QVERIFY2(program->failUpdate(false), "the receiver's update did not fail and lead back to the choice page");
    QCOMPARE(failRecord(), QStringLiteral("211,1,10,6"));
    QVERIFY2(program->failUpdate(true), "the mouse's update did not fail and lead back to the choice page");
    QCOMPARE(failRecord(), QStringLiteral("210,0,10,6"));
    QVERIFY(!UsbFinderC_GetDeviceOnLine(cable.path.constData()));

    HidSim_ScriptFirmware(2, 0, 1);
    QCOMPARE(program->repair(), languageText(QStringLiteral("UpdateSuccess")));
    QVERIFY(SimScript::deliverUntil([&] { return UsbFinderC_GetDeviceOnLine(cable.path.constData()) != 0; }));
    const QString offer = program->noteIs(repairNote, true, QStringLiteral("211,1,10,6"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));

    // The receiver's update, from the mended mouse's settings page.
    FormSetting* page = program->loadFirstTile();
    QVERIFY2(page, "the first tile's settings page did not load");
    HidSim_ClearCallLog();
    // The warning stays for the test to read: the window's answerer would close it at once.
    program->answerer.on(QStringLiteral("UpDateWarning"), [](QWidget*) {});
    page->findChild<QToolButton*>(QStringLiteral("Receive"))->click();
    QVERIFY(SimScript::deliverUntil([&] { return page->warningDialog()->isVisible(); }));
    QCOMPARE(page->warningDialog()->findChild<QLabel*>(QStringLiteral("label"))->text(), repairNote);
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")), 0);
    page->warningDialog()->close();

    // The next start offers the receiver's repair.
    program.reset();
    program = std::make_unique<LoadedWindow>();
    program->window.show();
    QVERIFY(SimScript::deliverUntil([&] { return program->window.findChild<QToolButton*>(QStringLiteral("btn0")); }));
    QVERIFY2(program->repairButton()->isVisible(), qPrintable(repairOffer(&program->window)));
    QCOMPARE(failRecord(), QStringLiteral("211,1,10,6"));
    QCOMPARE(program->repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(failRecords(), QString());
    QVERIFY2(!program->repairButton()->isVisible(), qPrintable(repairOffer(&program->window)));
    int version = 0;
    QVERIFY(UsbFinderC_GetSlaveVersion(SimScript::path(receiver).constData(), &version));
    QCOMPARE(version, 0x0102);
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// A receiver that waits in its boot loader while it is unplugged is not found: the mouse's
// repair leaves no record. Plugged in again, it gets the record and the offer.
void FirmwareRepairTest::receiverPluggedInAgainInItsBootLoaderIsOffered()
{
    const SimScript::Device cable = SimScript::addCableMouse(Pico);
    HidSim_SetMouseBootMode(cable.mouse, 1);
    const int receiver = addReceiver(true);
    m_world->writeImage(QStringLiteral("m.bin"), 0x0107, FirmwareFiles::MouseKind, Pico, "KVM-PICO");
    writeReceiverImage(0x0102);
    setFailRecord(QStringLiteral("210,0,10,6"));
    HidSim_SetPlugged(receiver, 0);
    LoadedWindow program;
    program.window.show();
    SimScript::settle();
    QCOMPARE(program.repair(), languageText(QStringLiteral("UpdateSuccess")));
    QVERIFY(SimScript::deliverUntil([&] { return UsbFinderC_GetDeviceOnLine(cable.path.constData()) != 0; }));
    const QString none = program.noteIs(QString(), false, QString());
    QVERIFY2(none.isEmpty(), qPrintable(none));

    HidSim_SetPlugged(receiver, 1);
    QVERIFY2(SimScript::deliverUntil([&] { return program.repairButton()->isVisible(); }),
             qPrintable(QStringLiteral("waited for Repair: ") + repairOffer(&program.window)));
    QCOMPARE(failRecord(), QStringLiteral("211,1,10,6"));
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

void FirmwareRepairTest::repairPassesTheRecordOn_data()
{
    QTest::addColumn<QStringList>("waiting");  // in their boot loaders: "mouse" of a MID, "receiver"
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<QString>("recordAfter");
    QTest::newRow("repaired, the receiver waits") << QStringList{"mouse 6", "receiver"} << "210,0,10,6" << true
                                                  << "211,1,10,6";
    QTest::newRow("the repair fails, the receiver waits") << QStringList{"mouse 6", "receiver"} << "210,0,10,6"
                                                          << false << "210,0,10,6";
    // Each that an image fits keeps a record: the mice first, model by model. The mouse of
    // model 2 has no image, so no repair is offered for it.
    QTest::newRow("three wait: another model's mouse next") << QStringList{"receiver", "mouse 1", "mouse 2", "mouse 6"}
                                                            << "210,0,10,6" << true << "210,0,10,1;211,1,10,6";
    QTest::newRow("the receiver repaired, nothing waits") << QStringList{"receiver"} << "211,1,10,6" << true << "";
}

// The record after a repair: the next device of a known model that waits in its boot loader,
// or none. The library's reports end while the settings store is held: the repair's status
// callback waits for nothing, the record is written on the GUI thread.
void FirmwareRepairTest::repairPassesTheRecordOn()
{
    QFETCH(QStringList, waiting);
    QFETCH(QString, record);
    QFETCH(bool, repaired);
    QFETCH(QString, recordAfter);
    writeReceiverImage(0x0102);
    m_world->writeImage(QStringLiteral("m.bin"), 0x0107, FirmwareFiles::MouseKind, Pico, "KVM-PICO");
    m_world->writeImage(QStringLiteral("vela.bin"), 0x0107, FirmwareFiles::MouseKind, 1, "KVM-VELA");
    for (const QString& device : waiting) {
        if (device == QLatin1String("receiver")) {
            addReceiver(true);
        } else {
            const SimScript::Device d = SimScript::addCableMouse(uint8_t(device.section(QLatin1Char(' '), 1).toInt()));
            HidSim_SetMouseBootMode(d.mouse, 1);
        }
    }
    setFailRecord(record);
    QList<bool> buttonHidden;
    QObject listener;
    connect(PostMsg::instance(), &PostMsg::SigUpDateButton, &listener, [&](bool hide) { buttonHidden << hide; });
    HidSim_SetZeroDelays(0);
    HidSim_ScriptFirmware(2, 300, repaired ? 1 : 0);

    UpDateRepair dialog;
    dialog.RunUpgrade();
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")), 1);
    QVERIFY2(FirmwareWorld::reportsEndWhileTheStoreIsHeld(),
             "the library's reports did not all arrive while the settings store was held: a status callback waited for it");
    QVERIFY(SimScript::deliverUntil([&] { return confirmShown(&dialog); }));
    QCOMPARE(toolText(&dialog), languageText(repaired ? QStringLiteral("UpdateSuccess") : QStringLiteral("UpdateFail")));
    // A success's records are passed on once its census is in, off the library's thread.
    QVERIFY(SimScript::deliverUntil([&] { return !buttonHidden.isEmpty(); }));
    QCOMPARE(failRecords(), recordAfter);
    QCOMPARE(buttonHidden, QList<bool>{recordAfter.isEmpty()});
}

void FirmwareRepairTest::staleRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("devices");  // "cable", "receiver", with " boot" or " asleep"
    QTest::addColumn<bool>("stale");
    QTest::newRow("mouse on its cable, working") << "210,0,10,6" << QStringList{"cable"} << true;
    QTest::newRow("mouse on its cable, in its boot loader") << "210,0,10,6" << QStringList{"cable boot"} << false;
    QTest::newRow("mouse behind its receiver, asleep") << "210,1,10,6" << QStringList{"receiver asleep"} << false;
    QTest::newRow("mouse of another model working") << "210,0,10,7" << QStringList{"cable"} << false;
    QTest::newRow("receiver working") << "211,1,10,6" << QStringList{"receiver"} << true;
    QTest::newRow("receiver of another type working") << "211,2,10,6" << QStringList{"receiver"} << false;
    // The one value holds the latest of two failed updates: the mouse of the earlier one still
    // waits for its repair, and the record passes to it.
    QTest::newRow("receiver working, a mouse of its model in its boot loader")
        << "211,1,10,6" << QStringList{"receiver", "cable boot"} << true;
}

// When a record is stale, by the devices a scan finds.
void FirmwareRepairTest::staleRecord()
{
    QFETCH(QString, record);
    QFETCH(QStringList, devices);
    QFETCH(bool, stale);
    for (const QString& device : devices) {
        const bool asleep = device.endsWith(QLatin1String(" asleep"));
        const SimScript::Device d = device.startsWith(QLatin1String("cable"))
                                        ? SimScript::addCableMouse(Pico, !asleep)
                                        : SimScript::addReceiverMouse(Pico, 0, !asleep);
        if (device.endsWith(QLatin1String(" boot")))
            HidSim_SetMouseBootMode(d.mouse, 1);
    }
    RescanChoiceDevices();
    QCOMPARE(ChoiceDeviceList.size(), devices.size());
    QCOMPARE(FailRecordIsStale(record, ChoiceDeviceList), stale);
}

void FirmwareRepairTest::repairCases_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("bootDevices");
    QTest::addColumn<bool>("repairMode");
    QTest::addColumn<QString>("text");       // the dialog's text afterwards: an element of the section
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("recordAfter");
    QTest::newRow("three fields: removed") << "211,1,10" << 1 << false << "ToolText" << false << "";
    QTest::newRow("not a number: removed") << "211,x,10,6" << 1 << false << "ToolText" << false << "";
    QTest::newRow("no model of that MID: kept") << "211,1,10,99" << 1 << false << "ToolText" << false << "211,1,10,99";
    // The texts name the device: "%1" in them stands for the Pico's 1 kHz receiver.
    QTest::newRow("no boot device") << "211,1,10,6" << 0 << false << "NoDevice" << false << "211,1,10,6";
    QTest::newRow("two boot devices") << "211,1,10,6" << 2 << false << "SameDevice" << false << "211,1,10,6";
    QTest::newRow("one boot device: repaired") << "211,1,10,6" << 1 << false << "UpdateSuccess" << true << "";
    QTest::newRow("repair mode skips the count") << "" << 0 << true << "UpdateSuccess" << true << "";
}

void FirmwareRepairTest::repairCases()
{
    QFETCH(QString, record);
    QFETCH(int, bootDevices);
    QFETCH(bool, repairMode);
    QFETCH(QString, text);
    QFETCH(bool, started);
    QFETCH(QString, recordAfter);
    writeReceiverImage(0x0102);
    if (repairMode)
        addReceiver(false);
    for (int i = 0; i < bootDevices; ++i)
        addReceiver(true);
    if (!record.isEmpty())
        setFailRecord(record);
    HidSim_ClearCallLog();

    UpDateRepair dialog;
    QCOMPARE(upgradeCalls(), 0);  // building starts nothing
    const QString first = toolText(&dialog);
    if (repairMode) {
        QVERIFY(UpDateRepair::CheckFirmwareFile(&dialog, FirmwareFiles::ReceiverKind, QStringLiteral("v1.0"),
                                                QStringLiteral("KVR-1K"), SimScript::Cid, Pico));
        dialog.StartRepair(0);
    } else {
        dialog.RunUpgrade();
    }
    SimScript::settle();
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")), started ? 1 : 0);
    if (text == QLatin1String("ToolText"))
        QCOMPARE(toolText(&dialog), first);
    else
        QCOMPARE(toolText(&dialog), languageText(text).replace(QLatin1String("%1"), QLatin1String("KVR-1K (KVM-PICO)")));
    QCOMPARE(confirmShown(&dialog), text != QLatin1String("ToolText"));
    QCOMPARE(failRecord(), recordAfter);
    QCOMPARE(int(FirmwareIdle), 1);
    if (!repairMode && recordAfter.isEmpty() && !started)
        QCOMPARE(upgradeCalls(), 0);  // a malformed record is removed before any library call
}

// The close button, the confirm and Escape do nothing from the first progress report to the
// final report; before and after they close the dialog.
void FirmwareRepairTest::closeIsRefusedWhileTheRepairRuns()
{
    {
        UpDateRepair idle;
        idle.show();
        pressEscape(&idle);
        QVERIFY(!idle.isVisible());
    }
    writeReceiverImage(0x0102);
    addReceiver(true);
    setFailRecord(QStringLiteral("211,1,10,6"));
    HidSim_SetZeroDelays(0);
    HidSim_ScriptFirmware(3, 150, 1);
    UpDateRepair dialog;
    dialog.show();
    dialog.RunUpgrade();
    QVERIFY(SimScript::deliverUntil([] { return RepairBusy.load() == 1; }));
    dialog.findChild<QToolButton*>(QStringLiteral("CloseButton"))->click();
    pressEscape(&dialog);
    dialog.close();
    QVERIFY(dialog.isVisible());
    QVERIFY(SimScript::deliverUntil([&] { return confirmShown(&dialog); }));
    QCOMPARE(int(RepairBusy), 0);
    QCOMPARE(toolText(&dialog), languageText(QStringLiteral("UpdateSuccess")));
    pressEscape(&dialog);
    QVERIFY(!dialog.isVisible());
}

// A library that never sends its final report: the watchdog ends the repair as a failure and
// writes the record again; in repair mode the record comes from the image's header.
void FirmwareRepairTest::silentRepairEndsAsAFailure()
{
    writeReceiverImage(0x0102);
    addReceiver(false);
    HidSim_ScriptFirmware(2, 0, HIDSIM_FIRMWARE_SILENT);
    ProgramWaits::setWaitScale(0.001);
    UpDateRepair dialog;
    QVERIFY(UpDateRepair::CheckFirmwareFile(&dialog, FirmwareFiles::ReceiverKind, QStringLiteral("v1.0"),
                                            QStringLiteral("KVR-1K"), SimScript::Cid, Pico));
    dialog.StartRepair(0);
    QVERIFY(SimScript::deliverUntil([&] { return confirmShown(&dialog); }, 3000));
    QCOMPARE(toolText(&dialog), languageText(QStringLiteral("UpdateFail")));
    QCOMPARE(failRecord(), QStringLiteral("211,1,10,6"));
    QCOMPARE(int(FirmwareIdle), 1);
    QCOMPARE(int(RepairBusy), 0);
    // A success after the watchdog: the device is fine, the record goes.
    uint8_t late[3] = {7, 2, 1};
    OnRepairStatus(late);
    SimScript::settle();
    QCOMPARE(failRecords(), QString());
    QCOMPARE(toolText(&dialog), languageText(QStringLiteral("UpdateFail")));
}

// A matching image over the size limit: the dialog says so, keeps the record, sends nothing.
void FirmwareRepairTest::brokenImageKeepsTheRecord()
{
    writeReceiverImage(0x0102);
    QVERIFY(m_world->oversize(QStringLiteral("r.bin")));
    addReceiver(true);
    setFailRecord(QStringLiteral("211,1,10,6"));
    HidSim_ClearCallLog();
    UpDateRepair dialog;
    dialog.RunUpgrade();
    QCOMPARE(toolText(&dialog), languageText(QStringLiteral("BadFile")));
    QVERIFY(confirmShown(&dialog));
    QCOMPARE(failRecord(), QStringLiteral("211,1,10,6"));
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")), 0);
}

// A receiver whose mouse is gone but whose mouse version is known: only an older receiver
// image brings the re-pair question and flashes nothing; a newer one the confirmation, and
// accepting it flashes that image.
void FirmwareRepairTest::choicePageOffersNoOlderReceiverImage()
{
    const int receiver = SimScript::addInterface(SimScript::Receiver1kPid, 0, -1, false, 0, 0x0105);
    HidSim_SetInterfaceBootMode(receiver, 1, SimScript::Cid, Pico);  // it belongs to the model...
    HidSim_SetInterfaceBootMode(receiver, 0, SimScript::Cid, Pico);  // ...and works
    Registry::setValue(registryKey(), QStringLiteral("MouseVer106"), QStringLiteral("v1.6"));
    DeviceAllInfo r;
    r.path = QString::fromLatin1(SimScript::path(receiver));
    r.modelIndex = 4;  // "Drive5", MID 6
    r.kind = 0;
    r.firmwareVersion = QStringLiteral("v1.5");
    QWidget over;
    over.resize(600, 400);

    writeReceiverImage(0x0104, "old.bin");
    {
        ModalAnswerer answerer;
        answerer.on(QStringLiteral("RePair"), ModalAnswerer::clickButton(QStringLiteral("Cancel")));
        HidSim_ClearCallLog();
        ChoiceFlows::RunReceiverFlow(r, &over);
        QCOMPARE(answerer.handled(), QStringList{QStringLiteral("RePair")});
        QCOMPARE(upgradeCalls(), 0);
    }
    writeReceiverImage(0x0106, "zz.bin");
    {
        ModalAnswerer answerer;
        answerer.on(QStringLiteral("ContainReset"), ModalAnswerer::clickButton(QStringLiteral("OK")));
        bool outcomeShown = false;
        answerer.on(QStringLiteral("UpDateRepair"), [&](QWidget* dialog) {
            ModalAnswerer::answerWhen(dialog, confirmShown, [&](QWidget* shownDialog, bool shown) {
                outcomeShown = shown;
                shownDialog->findChild<QToolButton*>(QStringLiteral("NewHong"))->click();
            });
        });
        HidSim_ClearCallLog();
        ChoiceFlows::RunReceiverFlow(r, &over);
        QCOMPARE(answerer.handled(), (QStringList{QStringLiteral("ContainReset"), QStringLiteral("UpDateRepair")}));
        QVERIFY(outcomeShown);
        QCOMPARE(SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")), 1);
        int version = 0;
        QVERIFY(UsbFinderC_GetSlaveVersion(r.path.toLatin1().constData(), &version));
        QCOMPARE(version, 0x0106);
    }
}

// A receiver's update failed and it waits in its boot loader; the mouse's update on its cable
// then ends well: the mouse's own record goes (passed on by the success report), the receiver's
// stays, and Repair is offered for the receiver alone.
void FirmwareRepairTest::updateThatEndsWellLeavesTheOtherWaitingDevicesRecord()
{
    const auto [cable, receiver] = addPicoAndReceiverWithImages();
    HidSim_ScriptFirmware(2, 0, 0);
    auto program = std::make_unique<LoadedWindow>();
    QVERIFY2(program->failUpdate(false), "the receiver's update did not fail and lead back to the choice page");
    QCOMPARE(failRecords(), QStringLiteral("211,1,10,6"));

    HidSim_ScriptFirmware(2, 0, 1);
    FormSetting* page = program->loadFirstTile();
    QVERIFY2(page, "the mouse's settings page did not load");
    page->findChild<QToolButton*>(QStringLiteral("Mouse"))->click();
    QVERIFY2(SimScript::deliverUntil([] { return MouseUpdate.load() == UpdateSucceeded && ManualUpdateActive.load() == 0; }),
             "waited for the mouse's update to end well");
    QVERIFY(SimScript::settle());
    QCOMPARE(failRecords(), QStringLiteral("211,1,10,6"));
    QCOMPARE(UsbFinderC_GetVersion(cable.path.constData()), 0x0107);

    program.reset();
    program = std::make_unique<LoadedWindow>();
    program->window.show();
    const QString offer = program->offerFor(QStringLiteral("211,1,10,6"), QStringLiteral("KVR-1K (KVM-PICO)"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    QCOMPARE(program->repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(receiver), 0x0102);
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// A mouse of another model is away with its record, and a receiver of a third waits in its boot
// loader with no image that fits it. Its images come to the folder while the frame is shown,
// where the choice page looks for waiting devices no more. The mouse's update ends well: at
// once, before any look of the choice page, the away mouse keeps its record and the waiting
// receiver gets one.
void FirmwareRepairTest::updateThatEndsWellPassesTheRecordsOn()
{
    addPicoAndReceiverWithImages();
    addWaitingVelaReceiver(SimScript::Receiver4kPid, 1);
    setFailRecord(QStringLiteral("210,0,10,2"));
    QString noImage;
    loadLanguageSection(0, QStringLiteral("DialogChange"), {QStringLiteral("NoRepairImage")},
                        [&noImage](const QString&, const QString& text) { noImage = text.arg(QStringLiteral("KVR-4K (KVM-VELA)")); });
    LoadedWindow program;
    program.window.show();
    QVERIFY2(SimScript::deliverUntil([&] { return program.choiceNote().contains(noImage); }),
             qPrintable(QStringLiteral("waited for the note \"%1\"; found ").arg(noImage) + repairOffer(&program.window)));

    HidSim_ScriptFirmware(2, 0, 1);
    FormSetting* page = program.loadFirstTile();
    QVERIFY2(page, "the mouse's settings page did not load");
    writeVelaReceiverImages();
    QCOMPARE(failRecords(), QStringLiteral("210,0,10,2"));
    page->findChild<QToolButton*>(QStringLiteral("Mouse"))->click();
    QVERIFY2(SimScript::deliverUntil([] { return MouseUpdate.load() == UpdateSucceeded && ManualUpdateActive.load() == 0; }),
             "waited for the mouse's update to end well");
    QVERIFY(SimScript::settle());
    QCOMPARE(program.window.currentPage(), int(DialogMain::FramePage));
    QCOMPARE(failRecords(), QStringLiteral("210,0,10,2;211,4,10,1"));
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// The receiver's update fails, then the mouse's; the user sends the mouse back. The receiver,
// still in its boot loader, is repaired: the gone mouse's record gives way, and nothing is
// offered after, also at the next start.
void FirmwareRepairTest::receiverIsRepairedWhileTheRecordedMouseIsGoneForGood()
{
    const auto [cable, receiver] = addPicoAndReceiverWithImages();
    HidSim_ScriptFirmware(2, 0, 0);
    auto program = std::make_unique<LoadedWindow>();
    QVERIFY2(program->failUpdate(false), "the receiver's update did not fail and lead back to the choice page");
    QVERIFY2(program->failUpdate(true), "the mouse's update did not fail and lead back to the choice page");
    QCOMPARE(failRecords(), QStringLiteral("210,0,10,6;211,1,10,6"));

    QCOMPARE(HidSim_RemoveMouse(cable.mouse), 0);
    const QString offer = program->offerFor(QStringLiteral("211,1,10,6"), QStringLiteral("KVR-1K (KVM-PICO)"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    HidSim_ScriptFirmware(2, 0, 1);
    QCOMPARE(program->repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(receiver), 0x0102);
    const QString none = program->offerFor(QString(), QString());
    QVERIFY2(none.isEmpty(), qPrintable(none));

    program.reset();
    program = std::make_unique<LoadedWindow>();
    program->window.show();
    QVERIFY(SimScript::settle());
    QCOMPARE(failRecords(), QString());
    QVERIFY2(!program->repairButton()->isVisible(), qPrintable(repairOffer(&program->window)));
}

void FirmwareRepairTest::recordOfADeviceNotFoundGivesWay_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("recordsAfter");
    QTest::newRow("a model that is not attached") << "210,0,10,1" << "";
    // Kept for a catalogue that knows the model, but it keeps no device from its repair.
    QTest::newRow("a model the catalogue does not know") << "211,1,10,99" << "211,1,10,99";
}

// The record names a device that is neither attached nor waiting; a receiver waits in its boot
// loader without a record. Repair mends the receiver.
void FirmwareRepairTest::recordOfADeviceNotFoundGivesWay()
{
    QFETCH(QString, record);
    QFETCH(QString, recordsAfter);
    const int receiver = addReceiver(true);
    writeReceiverImage(0x0102);
    setFailRecord(record);
    LoadedWindow program;
    program.window.show();
    QVERIFY(SimScript::settle());
    HidSim_ScriptFirmware(2, 0, 1);
    QCOMPARE(program.repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(receiver), 0x0102);
    // A record of a model the catalogue does not know is neither named nor offered.
    const QString none = program.noteIs(QString(), false, recordsAfter);
    QVERIFY2(none.isEmpty(), qPrintable(none));
}

// A 4 kHz receiver of a model with 1, 2 and 4 kHz receivers waits in its boot loader with no
// record: it is offered under its own type and repaired with the 4 kHz image.
void FirmwareRepairTest::receiverWaitingWithoutARecordGetsTheImageOfItsType()
{
    const int receiver = addWaitingVelaReceiver(SimScript::Receiver4kPid, 1);
    writeVelaReceiverImages();
    LoadedWindow program;
    program.window.show();
    const QString offer = program.offerFor(QStringLiteral("211,4,10,1"), QStringLiteral("KVR-4K (KVM-VELA)"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    HidSim_ScriptFirmware(2, 0, 1);
    QCOMPARE(program.repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(receiver), 0x0144);
    QCOMPARE(failRecords(), QString());
}

// Two receivers of one model but of two types, and a mouse of another model, wait at once. The
// note names all three; each Repair mends one with its own image, and the offer stays until the
// last, also across a restart.
void FirmwareRepairTest::waitingDevicesAreRepairedEachOnItsOwn()
{
    const int twoK = addWaitingVelaReceiver(SimScript::Receiver2kPid, 4);
    const int fourK = addWaitingVelaReceiver(SimScript::Receiver4kPid, 1);
    const SimScript::Device cable = SimScript::addCableMouse(Pico);
    HidSim_SetMouseBootMode(cable.mouse, 1);
    writeVelaReceiverImages();
    m_world->writeImage(QStringLiteral("m.bin"), 0x0107, FirmwareFiles::MouseKind, Pico, "KVM-PICO");
    HidSim_ScriptFirmware(2, 0, 1);
    auto program = std::make_unique<LoadedWindow>();
    program->window.show();
    QString offer = program->offerFor(QStringLiteral("211,2,10,1;211,4,10,1;210,0,10,6"),
                                      QStringLiteral("KVR-2K (KVM-VELA), KVR-4K (KVM-VELA), KVM-PICO"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    QCOMPARE(program->repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(twoK), 0x0122);
    offer = program->offerFor(QStringLiteral("211,4,10,1;210,0,10,6"), QStringLiteral("KVR-4K (KVM-VELA), KVM-PICO"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));

    program.reset();
    program = std::make_unique<LoadedWindow>();
    program->window.show();
    offer = program->offerFor(QStringLiteral("211,4,10,1;210,0,10,6"), QStringLiteral("KVR-4K (KVM-VELA), KVM-PICO"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    QCOMPARE(program->repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(fourK), 0x0144);
    QCOMPARE(program->repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(UsbFinderC_GetVersion(cable.path.constData()), 0x0107);
    offer = program->offerFor(QString(), QString());
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// Two failed updates, then the receiver unplugged and the mouse gone: both records outlast a
// restart while nothing waits. The note asks for both to be plugged in, and Repair, which could
// do nothing, is not offered. The receiver plugged in again is offered and repaired, and the
// gone mouse's record gives way to it.
void FirmwareRepairTest::recordsOfDevicesAwayOutlastARestart()
{
    const auto [cable, receiver] = addPicoAndReceiverWithImages();
    HidSim_ScriptFirmware(2, 0, 0);
    auto program = std::make_unique<LoadedWindow>();
    QVERIFY2(program->failUpdate(false), "the receiver's update did not fail and lead back to the choice page");
    QVERIFY2(program->failUpdate(true), "the mouse's update did not fail and lead back to the choice page");
    HidSim_RemoveMouse(cable.mouse);
    HidSim_SetPlugged(receiver, 0);
    program.reset();

    program = std::make_unique<LoadedWindow>();
    program->window.show();
    const QString records = QStringLiteral("210,0,10,6;211,1,10,6");
    QString offer = program->noteIs(choiceNoteFor(QStringLiteral("KVM-PICO, KVR-1K (KVM-PICO)"), QStringLiteral("RepairAway")),
                                    false, records);
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    // Return does nothing while Repair is not offered.
    PostMsg::instance()->SendEnterKey();
    QVERIFY(runQueuedWork());
    QCOMPARE(program->answerer.handled().count(QStringLiteral("UpDateRepair")), 0);

    HidSim_ScriptFirmware(2, 0, 1);
    HidSim_SetPlugged(receiver, 1);
    offer = program->offerFor(QStringLiteral("211,1,10,6"), QStringLiteral("KVR-1K (KVM-PICO)"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    QCOMPARE(program->repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(receiver), 0x0102);
    offer = program->offerFor(QString(), QString());
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
}

void FirmwareRepairTest::waitingDeviceThatNoImageFitsIsNotOffered_data()
{
    QTest::addColumn<QString>("pid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("record");     // recorded before the start; "" none
    QTest::addColumn<QString>("eightKImage");  // a receiver image of that name for the model: "" none
    QTest::addColumn<QString>("name");
    QTest::newRow("2 kHz, no image of its type") << SimScript::Receiver2kPid << 4 << "" << "" << "KVR-2K (KVM-VELA)";
    QTest::newRow("2 kHz, recorded") << SimScript::Receiver2kPid << 4 << "211,2,10,1" << "" << "KVR-2K (KVM-VELA)";
    // The catalogue names no firmware for the 8 kHz receiver: no file ever fits it.
    QTest::newRow("8 kHz") << SimScript::Receiver8kPid << 5 << "" << "" << "KVR-8K (KVM-VELA)";
    QTest::newRow("8 kHz, an image with its name") << SimScript::Receiver8kPid << 5 << "" << "KVR-8K" << "KVR-8K (KVM-VELA)";
}

// A waiting receiver that no image fits (the Vela's images lack its type) gets no record and no
// repair, also when it is recorded; the note names it and says that no firmware file fits it, and
// no image of another type is ever sent to it. A record of it stays for an image to come.
void FirmwareRepairTest::waitingDeviceThatNoImageFitsIsNotOffered()
{
    QFETCH(QString, pid);
    QFETCH(int, kind);
    QFETCH(QString, record);
    QFETCH(QString, eightKImage);
    QFETCH(QString, name);
    const int receiver = addWaitingVelaReceiver(qPrintable(pid), kind);
    writeVelaReceiverImages(false);
    if (!eightKImage.isEmpty())
        m_world->writeImage(QStringLiteral("v8.bin"), 0x0188, FirmwareFiles::ReceiverKind, Vela, eightKImage.toLatin1());
    if (!record.isEmpty())
        setFailRecord(record);
    HidSim_ClearCallLog();
    LoadedWindow program;
    program.window.show();
    const QString note = program.noteIs(choiceNoteFor(name, QStringLiteral("NoRepairImage")), false, record);
    QVERIFY2(note.isEmpty(), qPrintable(note));
    // The dialog, reached without the offer, says so too and sends nothing.
    {
        UpDateRepair dialog;
        dialog.RunUpgrade();
        if (!record.isEmpty())
            QCOMPARE(toolText(&dialog), languageText(QStringLiteral("NoImage")).arg(name));
    }
    QCOMPARE(failRecords(), record);
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")), 0);
    QCOMPARE(receiverVersion(receiver), 0);  // still in its boot loader
}

// Beside a working mouse's tile, three devices wait at once: a 4 kHz receiver that Repair mends,
// and a 2 kHz and an 8 kHz receiver that no image fits. The note above the tile names every one
// and says what can be done; Repair is offered for the one it mends, which is then the only one
// recorded.
void FirmwareRepairTest::whatWaitsIsNamedBesideTheTiles()
{
    SimScript::addCableMouse(Pico);
    const int fourK = addWaitingVelaReceiver(SimScript::Receiver4kPid, 1);
    addWaitingVelaReceiver(SimScript::Receiver2kPid, 4);
    addWaitingVelaReceiver(SimScript::Receiver8kPid, 5);
    writeVelaReceiverImages(false);
    LoadedWindow program;
    program.window.show();
    const QString note = choiceNoteFor(QStringLiteral("KVR-4K (KVM-VELA)")) + QLatin1Char('\n')
                         + choiceNoteFor(QStringLiteral("KVR-2K (KVM-VELA), KVR-8K (KVM-VELA)"), QStringLiteral("NoRepairImage"));
    const QString offer = program.noteIs(note, true, QStringLiteral("211,4,10,1"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    auto* page = program.window.findChild<DialogChange*>();
    QVERIFY(program.window.findChild<QToolButton*>(QStringLiteral("btn0")));
    QVERIFY(page->findChild<QLabel*>(QStringLiteral("label_3"))->isVisible());  // "Click a picture ..."

    HidSim_ScriptFirmware(2, 0, 1);
    QCOMPARE(program.repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(fourK), 0x0144);
    const QString unfit = program.noteIs(
        choiceNoteFor(QStringLiteral("KVR-2K (KVM-VELA), KVR-8K (KVM-VELA)"), QStringLiteral("NoRepairImage")), false, QString());
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit));
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// A 1 kHz receiver of the Vela is recorded but gone; its 4 kHz one waits. They are two devices:
// the gone one's record gives way, the waiting one is offered and mended, and nothing is offered
// after.
void FirmwareRepairTest::goneReceiverGivesWayToOneOfAnotherType()
{
    const int fourK = addWaitingVelaReceiver(SimScript::Receiver4kPid, 1);
    writeVelaReceiverImages();
    setFailRecord(QStringLiteral("211,1,10,1"));
    LoadedWindow program;
    program.window.show();
    QString offer = program.offerFor(QStringLiteral("211,4,10,1"), QStringLiteral("KVR-4K (KVM-VELA)"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    HidSim_ScriptFirmware(2, 0, 1);
    QCOMPARE(program.repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(fourK), 0x0144);
    offer = program.noteIs(QString(), false, QString());
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
}

void FirmwareRepairTest::dialogAsksForTheDevicesItCouldRepair_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("waiting");  // "talon 4k": the Talon's 4 kHz receiver, which no image fits
    QTest::addColumn<QString>("text");     // the dialog's text: an element of its section
    QTest::addColumn<QString>("devices");  // ... on these devices
    // The Talon's 4 kHz receiver has no image; the Pico's mouse and receiver have theirs.
    QTest::newRow("away, one without an image") << "211,4,10,5;210,0,10,6" << "" << "NoDevice" << "KVM-PICO";
    QTest::newRow("away, both with images") << "210,0,10,6;211,1,10,6" << "" << "NoDevice"
                                            << "KVM-PICO, KVR-1K (KVM-PICO)";
    QTest::newRow("away, no image for it") << "211,4,10,5" << "" << "NoImage" << "KVR-4K (KVM-TALON)";
    QTest::newRow("the one without an image waits") << "211,4,10,5;210,0,10,6" << "talon 4k" << "NoDevice" << "KVM-PICO";
    QTest::newRow("it waits alone") << "211,4,10,5" << "talon 4k" << "NoImage" << "KVR-4K (KVM-TALON)";
}

// With no recorded device that it can mend now, the repair dialog asks for those it could mend
// once plugged in, all of them; that no file fits a device it says only when no such one is
// recorded. It sends nothing.
void FirmwareRepairTest::dialogAsksForTheDevicesItCouldRepair()
{
    QFETCH(QString, records);
    QFETCH(QString, waiting);
    QFETCH(QString, text);
    QFETCH(QString, devices);
    writeReceiverImage(0x0102);
    m_world->writeImage(QStringLiteral("m.bin"), 0x0107, FirmwareFiles::MouseKind, Pico, "KVM-PICO");
    if (!waiting.isEmpty()) {
        const int receiver = SimScript::addInterface(SimScript::Receiver4kPid, 1, -1, false, 0, 0x0100);
        HidSim_SetInterfaceBootMode(receiver, 1, SimScript::Cid, 5);
    }
    const QStringList list = records.split(QLatin1Char(';'));
    for (int i = list.size() - 1; i >= 0; --i)
        WriteFailRecord(list.at(i));
    QCOMPARE(failRecords(), records);
    HidSim_ClearCallLog();
    UpDateRepair dialog;
    dialog.RunUpgrade();
    QCOMPARE(toolText(&dialog), languageText(text).arg(devices));
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")), 0);
    QCOMPARE(failRecords(), records);
}

// The repair fails while its receiver is unplugged: the record stays, the note asks for the
// receiver and Repair is not offered. Plugged in again, still in its boot loader, it is offered
// and mended.
void FirmwareRepairTest::deviceUnpluggedDuringItsRepairIsAskedForAgain()
{
    const int receiver = addRecordedWaitingReceiver();
    LoadedWindow program;
    program.window.show();
    QString offer = program.offerFor(QStringLiteral("211,1,10,6"), QStringLiteral("KVR-1K (KVM-PICO)"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));

    // The first repair: the receiver unplugged once it runs. Every repair's outcome confirmed.
    HidSim_SetZeroDelays(0);
    HidSim_ScriptFirmware(3, 150, 0);
    bool unplugDuringIt = true;
    QString shownText;
    program.answerer.on(QStringLiteral("UpDateRepair"), [&](QWidget* dialog) {
        const auto confirm = [&](QWidget* shownDialog, bool) {
            shownText = toolText(shownDialog);
            shownDialog->findChild<QToolButton*>(QStringLiteral("NewHong"))->click();
        };
        if (!unplugDuringIt) {
            ModalAnswerer::answerWhen(dialog, confirmShown, confirm);
            return;
        }
        unplugDuringIt = false;
        ModalAnswerer::answerWhen(dialog, [](QWidget*) { return RepairBusy.load() == 1; }, [&, confirm](QWidget* running, bool) {
            HidSim_SetPlugged(receiver, 0);
            ModalAnswerer::answerWhen(running, confirmShown, confirm);
        });
    });
    program.repairButton()->click();
    QVERIFY(program.answerer.waitForNext());
    QVERIFY(SimScript::deliverUntil([&] { return !shownText.isEmpty(); }));
    QCOMPARE(shownText, languageText(QStringLiteral("UpdateFail")));
    offer = program.noteIs(choiceNoteFor(QStringLiteral("KVR-1K (KVM-PICO)"), QStringLiteral("RepairAway")), false,
                           QStringLiteral("211,1,10,6"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));

    HidSim_SetZeroDelays(1);
    HidSim_ScriptFirmware(2, 0, 1);
    HidSim_SetPlugged(receiver, 1);
    offer = program.offerFor(QStringLiteral("211,1,10,6"), QStringLiteral("KVR-1K (KVM-PICO)"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    shownText.clear();
    program.repairButton()->click();
    QVERIFY(program.answerer.waitForNext());
    QVERIFY(SimScript::deliverUntil([&] { return !shownText.isEmpty(); }));
    QCOMPARE(shownText, languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(receiver), 0x0102);
    offer = program.noteIs(QString(), false, QString());
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
}

// The library reports the repair's success while the receiver is still found in its boot loader
// (as hardware may for a moment): its record goes, and neither the census that passes records on
// nor the rescans after give it one back; Repair is not offered for it.
void FirmwareRepairTest::successWhileTheDeviceStillWaitsGivesNoRecordBack()
{
    const int receiver = addRecordedWaitingReceiver();
    LoadedWindow program;
    program.window.show();
    QString offer = program.offerFor(QStringLiteral("211,1,10,6"), QStringLiteral("KVR-1K (KVM-PICO)"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));

    // The library reports progress and then nothing; the success comes as its report would.
    HidSim_ScriptFirmware(2, 0, HIDSIM_FIRMWARE_SILENT);
    QList<bool> buttonHidden;
    QObject listener;
    connect(PostMsg::instance(), &PostMsg::SigUpDateButton, &listener, [&](bool hide) { buttonHidden << hide; });
    program.answerer.on(QStringLiteral("UpDateRepair"), [&](QWidget* dialog) {
        ModalAnswerer::answerWhen(dialog, [](QWidget*) { return RepairBusy.load() == 1; }, [&](QWidget* running, bool) {
            uint8_t success[3] = {7, 2, 1};
            OnRepairStatus(success);
            ModalAnswerer::answerWhen(running, confirmShown, [](QWidget* shownDialog, bool) {
                shownDialog->findChild<QToolButton*>(QStringLiteral("NewHong"))->click();
            });
        });
    });
    program.repairButton()->click();
    QVERIFY(program.answerer.waitForNext());
    QVERIFY(SimScript::deliverUntil([&] { return !buttonHidden.isEmpty(); }));
    QCOMPARE(buttonHidden, QList<bool>{true});
    QCOMPARE(BootDevicesOfModel(FirmwareFiles::ReceiverKind, SimScript::Cid, Pico, 1), 1);  // still found there
    offer = program.noteIs(QString(), false, QString());
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    // A rescan (another device plugged in) and its census give it none either.
    SimScript::addCableMouse(Vela);
    QVERIFY(SimScript::deliverUntil([] { return ChoiceDeviceList.size() == 1; }));
    QVERIFY(SimScript::settle());
    offer = program.noteIs(QString(), false, QString());
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
    // Unplugged, a census sees it out of its boot loader; plugged in again still there, it is
    // offered.
    HidSim_SetPlugged(receiver, 0);
    QVERIFY(SimScript::settle());
    QVERIFY(!TakeBootCensus().deviceWaits(QStringLiteral("211,1,10,6")));
    HidSim_SetPlugged(receiver, 1);
    offer = program.offerFor(QStringLiteral("211,1,10,6"), QStringLiteral("KVR-1K (KVM-PICO)"));
    QVERIFY2(offer.isEmpty(), qPrintable(offer));
}

// Repair clicked while the choice page's census is not in (a repair ended just before): the
// click waits for the census off the GUI thread, which never calls the library meanwhile; the
// dialog opens once the census is in. The library is held busy until the click was handled.
void FirmwareRepairTest::repairClickedBeforeTheCensusLeavesTheGuiThreadFree()
{
    addRecordedWaitingReceiver();
    DialogChange page;
    page.show();
    auto* repair = page.findChild<QPushButton*>(QStringLiteral("Repair"));
    QVERIFY(SimScript::deliverUntil([&] { return repair->isVisible() && SimScript::countCalls(QStringLiteral("UsbUpgradeC_FindBootDevices")) > 0; }));
    QVERIFY(SimScript::settle());

    std::atomic<bool> holding{false};
    std::atomic<bool> clickHandled{false};
    std::atomic<bool> heldToTheEnd{false};
    std::thread holder([&] {
        AskUnlessQuitting([&] {
            holding = true;
            QElapsedTimer held;
            held.start();
            while (!clickHandled && held.elapsed() < 3000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            heldToTheEnd = !clickHandled;
        });
    });
    while (!holding)
        std::this_thread::yield();
    PostMsg::instance()->SendUpDateButton(false);  // a repair ended: the page asks what waits now
    ModalAnswerer answerer;
    answerer.on(QStringLiteral("UpDateRepair"), [](QWidget* dialog) {
        ModalAnswerer::answerWhen(dialog, confirmShown, [](QWidget* shownDialog, bool) {
            shownDialog->findChild<QToolButton*>(QStringLiteral("NewHong"))->click();
        });
    });
    repair->click();
    QVERIFY(runQueuedWork());
    clickHandled = true;
    holder.join();
    QVERIFY2(!heldToTheEnd, "the click waited on the GUI thread for the library, which was busy");
    QCOMPARE(answerer.count(), 0);
    QVERIFY(answerer.waitForNext());
    QCOMPARE(answerer.handled(), QStringList{QStringLiteral("UpDateRepair")});
}

// The settings page's receiver update while the mouse's receiver waits in its boot loader with
// no image for it: the warning names it and says that no firmware file fits it (not to click
// Repair), and nothing is flashed.
void FirmwareRepairTest::settingsPageSaysNoFileFitsTheWaitingReceiver()
{
    const SimScript::Device cable = SimScript::addCableMouse(Pico);
    const int receiver = SimScript::addInterface(SimScript::Receiver1kPid, 0, cable.mouse, false, 0, 0x0100);
    HidSim_SetInterfaceBootMode(receiver, 1, SimScript::Cid, Pico);
    LoadedWindow program;
    FormSetting* page = program.loadFirstTile();
    QVERIFY2(page, "the first tile's settings page did not load");
    HidSim_ClearCallLog();
    program.answerer.on(QStringLiteral("UpDateWarning"), [](QWidget*) {});
    page->findChild<QToolButton*>(QStringLiteral("Receive"))->click();
    QVERIFY(SimScript::deliverUntil([&] { return page->warningDialog()->isVisible(); }));
    QCOMPARE(page->warningDialog()->findChild<QLabel*>(QStringLiteral("label"))->text(),
             choiceNoteFor(QStringLiteral("KVR-1K (KVM-PICO)"), QStringLiteral("NoRepairImage")));
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbUpgrade_Start")), 0);
    page->warningDialog()->close();
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// The records beside the first: a damaged entry there is skipped, one of a device already
// recorded is not repeated, and removing the first moves the next into the one value.
void FirmwareRepairTest::recordsBesideTheFirstSurviveDamage()
{
    setFailRecord(QStringLiteral("211,1,10,6"));
    Registry::setValue(registryKey(), QStringLiteral("UpdateFailInfoMore"),
                       QStringLiteral("x;210,0,10,6;;211,1,10,6;211,2,10;210,1,10,6;211,4,10,1"));
    QCOMPARE(ReadFailRecords(), (QStringList{"211,1,10,6", "210,0,10,6", "211,4,10,1"}));
    RemoveFailRecord(QStringLiteral("211,1,10,6"));
    QCOMPARE(failRecord(), QStringLiteral("210,0,10,6"));
    QCOMPARE(Registry::value(registryKey(), QStringLiteral("UpdateFailInfoMore")).toString(), QStringLiteral("211,4,10,1"));
    WriteFailRecord(QStringLiteral("211,4,10,1"));
    QCOMPARE(failRecords(), QStringLiteral("211,4,10,1;210,0,10,6"));
    RemoveFailRecord(QStringLiteral("210,1,10,6"));  // the same mouse, over another connection
    RemoveFailRecord(QStringLiteral("211,4,10,1"));
    QCOMPARE(failRecords(), QString());
    QVERIFY2(!Registry::contains(registryKey(), QStringLiteral("UpdateFailInfoMore")), "the records beside the first stayed");
}

// The cable mouse and its receiver both wait in their boot loaders after failed updates, and
// the mouse's cable is pulled out: its receiver, in its own boot loader, passes nothing on, so
// the mouse is out of reach. One Repair mends the receiver; the mouse still waits for its own.
void FirmwareRepairTest::mouseOutOfReachIsNotMendedInsteadOfItsReceiver()
{
    const auto [cable, receiver] = addPicoAndReceiverWithImages();
    HidSim_ScriptFirmware(2, 0, 0);
    LoadedWindow program;
    QVERIFY2(program.failUpdate(false), "the receiver's update did not fail and lead back to the choice page");
    QVERIFY2(program.failUpdate(true), "the mouse's update did not fail and lead back to the choice page");
    HidSim_SetPlugged(cable.interface, 0);

    HidSim_ScriptFirmware(2, 0, 1);
    QCOMPARE(program.repair(), languageText(QStringLiteral("UpdateSuccess")));
    QCOMPARE(receiverVersion(receiver), 0x0102);
    const QByteArray mouseImage = SimScript::makeFirmware(0x0107, FirmwareFiles::MouseKind, SimScript::Cid, Pico);
    int waiting = 0;
    UsbUpgradeC_FindBootDevices(reinterpret_cast<const uint8_t*>(mouseImage.constData()), uint32_t(mouseImage.size()), &waiting);
    QCOMPARE(waiting, 1);  // reached through its mended receiver, still in its boot loader
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

QTEST_MAIN(FirmwareRepairTest)
#include "tst_firmware_repair.moc"
