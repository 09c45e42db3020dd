// The simulated device library: scripted receiver pairing and firmware updates.
#include "support/HidSimScript.h"
#include "support/TestEnv.h"

#include <QtTest>

#include <atomic>
#include <memory>

using namespace SimScript;

namespace {

std::atomic<int> g_hotplugCalls{0};
void countHotplug()
{
    ++g_hotplugCalls;
}

QList<int> pairAnswers(const DataRecorder& recorder)
{
    QList<int> values;
    for (const Answer& a : recorder.answers()) {
        if (a.kind == 6 && a.data.size() == 1)
            values << a.data[0];
    }
    return values;
}

const uint8_t* bytes(const QByteArray& a)
{
    return reinterpret_cast<const uint8_t*>(a.constData());
}

uint32_t length(const QByteArray& a)
{
    return static_cast<uint32_t>(a.size());
}

}  // namespace

class TestHidUsbPairingFirmware : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_env.reset(new TestEnv);
        g_hotplugCalls = 0;
    }
    void cleanup()
    {
        StopUsbChanged();
        UsbServer_Exit();
        m_env.reset();
    }

    void pairingFollowsItsScript_data();
    void pairingFollowsItsScript();
    void receiverRemovedDuringPairingIsGone();
    void bootDeviceCountMatchesKindCidAndMid();
    void receiverTakesOnlyTheImageOfItsType();
    void bootLoaderReachesOnlyDevicesPluggedIn_data();
    void bootLoaderReachesOnlyDevicesPluggedIn();
    void deviceUnpluggedDuringItsUpdateStaysWaiting();
    void updateSendsProgressAndExactlyOneFinalReport();
    void failedUpdateLeavesBootModeForARepair();
    void updateWithoutDeviceOrHeaderStillEndsOnce();
    void silentScriptSendsNoFinalReport();

private:
    std::unique_ptr<TestEnv> m_env;
};

// Columns: pairingAnswers is how many in-progress answers the receiver gives before its outcome,
// outcome is the scripted result, cid is what pairing is asked for, and result is what the
// recorder should see. A wrong CID turns a scripted success (3) into the failure value 2.
void TestHidUsbPairingFirmware::pairingFollowsItsScript_data()
{
    QTest::addColumn<int>("pairingAnswers");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("cid");
    QTest::addColumn<int>("result");
    QTest::newRow("success after three") << 3 << 3 << int(Cid) << 3;
    QTest::newRow("success at once") << 0 << 3 << int(Cid) << 3;
    QTest::newRow("scripted failure") << 1 << 2 << int(Cid) << 2;
    QTest::newRow("wrong CID") << 1 << 3 << 0x0B << 2;
    // Result 0: the receiver never answers, however many reads.
    QTest::newRow("silent") << 1 << 0 << int(Cid) << 0;
}

// The status is read pairingAnswers + 2 times. For "success after three" that is 5 reads, and the
// recorder should hold 1, 1, 1, 3, 3: the in-progress answers, then the result for each of the two
// extra reads. A silent receiver makes every read return 0 and records nothing.
void TestHidUsbPairingFirmware::pairingFollowsItsScript()
{
    QFETCH(int, pairingAnswers);
    QFETCH(int, outcome);
    QFETCH(int, cid);
    QFETCH(int, result);
    // The receiver starts with no mouse behind it. The mouse is added apart and handed to the
    // pairing script, which joins it to the receiver on success.
    const int receiver = addInterface(Receiver4kPid, 1, -1);
    const QByteArray p = path(receiver);
    const int mouse = addMouse(2, false);
    HidSim_ScriptPairing(pairingAnswers, outcome, mouse);
    StartUsbChanged(&countHotplug, 600);
    DataRecorder recorder;
    UsbServerC_Start(p.constData(), p.constData(), DataRecorder::callback());
    // Flushing the registration's own hot-plug call before resetting the counter leaves only the
    // calls that pairing itself causes.
    QVERIFY(deliver());
    g_hotplugCalls = 0;
    QCOMPARE(UsbServer_EnterDonglePairOnlyCid(static_cast<uint8_t>(cid)), 1);
    // Each read returns 1 while the receiver answers; only the silent script makes it return 0.
    for (int i = 0; i < pairingAnswers + 2; ++i)
        QCOMPARE(UsbServer_ReadDonglePairStatus(), result == 0 ? 0 : 1);
    QVERIFY(deliver());
    QList<int> expected;
    for (int i = 0; result != 0 && i < pairingAnswers; ++i)
        expected << 1;
    if (result != 0)
        expected << result << result;  // the receiver keeps telling its result
    QCOMPARE(pairAnswers(recorder), expected);
    // Pairing answers come on a library thread, never on the GUI thread.
    for (const Answer& a : recorder.answers())
        QVERIFY(!a.onGuiThread);
    // Only a successful pairing brings the receiver online and raises a single hot-plug call. The
    // receiver then reports the paired mouse's MID, 2, as passed to addMouse.
    QCOMPARE(UsbFinderC_GetDeviceOnLine(p.constData()), result == 3 ? 1 : 0);
    QCOMPARE(g_hotplugCalls.load(), result == 3 ? 1 : 0);
    if (result == 3)
        QCOMPARE(int(UsbFinderC_GetDeviceInfo(p.constData()).mid), 2);
}

// The script asks for 10 in-progress answers with success and no mouse, so only removing the
// receiver ends the pairing.
void TestHidUsbPairingFirmware::receiverRemovedDuringPairingIsGone()
{
    const int receiver = addInterface(Receiver1kPid, 0, -1);
    const QByteArray p = path(receiver);
    addMouse(3);
    HidSim_ScriptPairing(10, 3, -1);
    DataRecorder recorder;
    UsbServerC_Start(p.constData(), p.constData(), DataRecorder::callback());
    QCOMPARE(UsbServer_EnterDonglePairOnlyCid(Cid), 1);
    // One read gives the single in-progress answer (1) before the receiver goes. The next read,
    // after the removal, returns 0.
    UsbServer_ReadDonglePairStatus();
    HidSim_RemoveInterface(receiver);
    QCOMPARE(UsbServer_ReadDonglePairStatus(), 0);
    QVERIFY(deliver());
    QCOMPARE(pairAnswers(recorder), QList<int>{1});
    // The count starts at 5, so a search that finds nothing must overwrite it with 0 rather than
    // leave it untouched.
    int count = 5;
    UsbFinderC_FindHidDevicesByDefaultDeviceId(VendorId, Receiver1kPid, &count);
    QCOMPARE(count, 0);
    // Pairing needs a receiver: a cable link refuses it.
    const Device cable = addCableMouse(1);
    UsbServerC_Start(cable.path.constData(), cable.path.constData(), DataRecorder::callback());
    QCOMPARE(UsbServer_EnterDonglePairOnlyCid(Cid), 0);
}

// Two cable mice wait in their boot loader with MIDs 4 and 5. A third mouse with MID 4 works
// normally, and a 4 kHz receiver waits with MID 4.
void TestHidUsbPairingFirmware::bootDeviceCountMatchesKindCidAndMid()
{
    HidSim_SetMouseBootMode(addCableMouse(4).mouse, 1);
    HidSim_SetMouseBootMode(addCableMouse(5).mouse, 1);
    addCableMouse(4);  // same model, working: not waiting for an image
    const int receiver = addInterface(Receiver4kPid, 1, -1);
    HidSim_SetInterfaceBootMode(receiver, 1, Cid, 4);

    const struct {
        uint8_t kind;
        uint8_t mid;
        const char* model;
        int count;
    } cases[] = {{210, 4, "KM", 1},     {210, 5, "KM", 1},     {210, 6, "KM", 0},    {211, 4, "KVR-4K", 1},
                 {211, 4, "KVR-1K", 0}, {211, 4, "KVR-4K2", 0}, {211, 4, "", 0},      {211, 5, "KVR-4K", 0},
                 {212, 4, "KM", 0}};
    // Kind 210 images match waiting mice by MID and ignore the model string. Kind 211 matches the
    // receiver only when MID and model both fit: "KVR-4K" counts, while "KVR-4K2", "KVR-1K" and ""
    // do not, so the model is matched whole. Kind 212 matches nothing.
    for (const auto& c : cases) {
        const QByteArray firmware = makeFirmware(0x0200, c.kind, Cid, c.mid, c.model);
        int count = 5;
        QCOMPARE(UsbUpgradeC_FindBootDevices(bytes(firmware), length(firmware), &count), 1);
        QVERIFY2(count == c.count, qPrintable(QStringLiteral("kind %1, MID %2, image \"%3\": %4 counted, %5 expected")
                                                  .arg(c.kind).arg(c.mid).arg(QLatin1String(c.model)).arg(count).arg(c.count)));
    }
    // An image one byte shorter than the header makes the search return 0 and leaves the count at
    // its starting 5.
    const QByteArray shortHeader = makeFirmware(0x0200, 210, Cid, 4).left(HIDUSB_FIRMWARE_HEADER_SIZE - 1);
    int count = 5;
    QCOMPARE(UsbUpgradeC_FindBootDevices(bytes(shortHeader), length(shortHeader), &count), 0);
    QCOMPARE(count, 5);
}

// A 2 kHz receiver waits in its boot loader beside a 4 kHz one of the same model: the 1 kHz
// image fits neither, and the 4 kHz image goes to the working 4 kHz receiver, never to the
// waiting one. The 2 kHz image repairs it.
void TestHidUsbPairingFirmware::receiverTakesOnlyTheImageOfItsType()
{
    // The trailing 0x0110 is the receiver's starting version, which version() reads back.
    const int waiting = addInterface(Receiver2kPid, 4, -1, false, 0, 0x0110);
    HidSim_SetInterfaceBootMode(waiting, 1, Cid, 1);
    const int working = addInterface(Receiver4kPid, 1, -1, false, 0, 0x0110);
    HidSim_SetInterfaceBootMode(working, 1, Cid, 1);
    // Putting the second receiver into boot mode and back out leaves it working, with the same
    // model data as the waiting one.
    HidSim_SetInterfaceBootMode(working, 0, Cid, 1);
    // The script gives two progress reports and then a final report. Its last argument, 1, makes
    // it succeed; 0 makes it fail, as in the repair test.
    HidSim_ScriptFirmware(2, 0, 1);
    const auto flash = [](const char* model) {
        const QByteArray firmware = makeFirmware(0x0120, 211, Cid, 1, model);
        FirmwareRecorder recorder;
        UsbUpgrade_Start(bytes(firmware), length(firmware), FirmwareRecorder::callback(), 10000);
        // The last report is taken only once a final report has come and delivery is done.
        // Otherwise the text returned can equal no expected report, so the comparison fails.
        return recorder.waitForFinal() && deliver() ? recorder.reports().last() : QByteArray("no final report");
    };
    const auto version = [](int receiver) {
        int word = -1;
        UsbFinderC_GetSlaveVersion(path(receiver).constData(), &word);
        return word;
    };
    const auto waits = [](const char* model) {
        const QByteArray firmware = makeFirmware(0x0120, 211, Cid, 1, model);
        int count = 5;
        UsbUpgradeC_FindBootDevices(bytes(firmware), length(firmware), &count);
        return count;
    };
    QCOMPARE(waits("KVR-2K"), 1);
    QCOMPARE(waits("KVR-4K"), 0);

    QCOMPARE(flash("KVR-1K"), QByteArray("\x07\x02\x00", 3));  // refused by both
    QCOMPARE(waits("KVR-2K"), 1);
    // The refused image changed neither receiver: the waiting one still waits and the working one
    // keeps 0x0110.
    QCOMPARE(version(working), 0x0110);
    QCOMPARE(flash("KVR-4K"), QByteArray("\x07\x02\x01", 3));
    QCOMPARE(version(working), 0x0120);
    QCOMPARE(waits("KVR-2K"), 1);
    QCOMPARE(flash("KVR-2K"), QByteArray("\x07\x02\x01", 3));
    // After its own 2 kHz image, the waiting receiver leaves its boot loader at the image's
    // version, 0x0120.
    QCOMPARE(waits("KVR-2K"), 0);
    QCOMPARE(version(waiting), 0x0120);
}

void TestHidUsbPairingFirmware::bootLoaderReachesOnlyDevicesPluggedIn_data()
{
    // How the mouse in its boot loader is attached: "cable", "receiver" (working), "waiting
    // receiver" (in its own boot loader), each with " out" when unplugged.
    QTest::addColumn<QStringList>("attached");
    QTest::addColumn<bool>("reached");
    QTest::newRow("on its cable") << QStringList{"cable"} << true;
    QTest::newRow("cable unplugged") << QStringList{"cable out"} << false;
    QTest::newRow("behind its receiver") << QStringList{"receiver"} << true;
    QTest::newRow("receiver unplugged") << QStringList{"receiver out"} << false;
    QTest::newRow("behind a receiver in its boot loader") << QStringList{"waiting receiver"} << false;
    QTest::newRow("cable unplugged, reached through its receiver") << QStringList{"cable out", "receiver"} << true;
    QTest::newRow("cable unplugged, its receiver waits") << QStringList{"cable out", "waiting receiver"} << false;
    QTest::newRow("attached to nothing") << QStringList{} << false;
}

// A mouse in its boot loader is counted and written only where the host reaches it: through
// its cable or a working receiver that is plugged in. A mouse out of reach keeps waiting.
void TestHidUsbPairingFirmware::bootLoaderReachesOnlyDevicesPluggedIn()
{
    QFETCH(QStringList, attached);
    QFETCH(bool, reached);
    const int mouse = addMouse(4);
    HidSim_SetMouseBootMode(mouse, 1);
    // Each entry adds one interface joined to the mouse. Entries holding "receiver" add a 1 kHz
    // receiver, and the others add a cable.
    for (const QString& how : attached) {
        const bool receiverKind = how.contains(QLatin1String("receiver"));
        const int id = receiverKind ? addInterface(Receiver1kPid, 0, mouse) : addInterface(CablePid, 2, mouse);
        // Only "waiting receiver" entries are put into the receiver's own boot loader, with the
        // same CID and MID 4 as the mouse's image.
        if (how.startsWith(QLatin1String("waiting")))
            HidSim_SetInterfaceBootMode(id, 1, Cid, 4);
        if (how.endsWith(QLatin1String(" out")))
            HidSim_SetPlugged(id, 0);
    }
    const QByteArray firmware = makeFirmware(0x0200, 210, Cid, 4);
    const auto waiting = [&firmware] {
        int count = 5;
        UsbUpgradeC_FindBootDevices(bytes(firmware), length(firmware), &count);
        return count;
    };
    // The mouse is counted only through an interface that is plugged in and is not itself waiting.
    // The "attached to nothing" row counts 0.
    QCOMPARE(waiting(), reached ? 1 : 0);
    HidSim_ScriptFirmware(2, 0, 1);
    FirmwareRecorder recorder;
    // The update starts (returns 1) even when no device is reached. Its final report then ends in
    // 0 instead of 1.
    QCOMPARE(UsbUpgrade_Start(bytes(firmware), length(firmware), FirmwareRecorder::callback(), 10000), 1);
    QVERIFY(recorder.waitForFinal());
    QVERIFY(deliver());
    QCOMPARE(recorder.reports().last(), QByteArray("\x07\x02", 2) + char(reached ? 1 : 0));
    // A waiting receiver still takes the image of its own type.
    if (attached.contains(QStringLiteral("waiting receiver"))) {
        const QByteArray receiverImage = makeFirmware(0x0200, 211, Cid, 4, "KVR-1K");
        int count = 5;
        UsbUpgradeC_FindBootDevices(bytes(receiverImage), length(receiverImage), &count);
        QCOMPARE(count, 1);
    }
    // On a cable of its own now: the mouse that was out of reach still waits for its image.
    addInterface(CablePid, 2, mouse);
    QCOMPARE(waiting(), reached ? 0 : 1);
}

// A cable pulled out while its mouse is written to: the update fails, and the mouse, plugged in
// again, still waits in its boot loader with its old firmware.
void TestHidUsbPairingFirmware::deviceUnpluggedDuringItsUpdateStaysWaiting()
{
    const Device d = addCableMouse(4);
    HidSim_SetMouseBootMode(d.mouse, 1);
    // Real delays are turned on so that the unplug below happens while the update is still
    // running.
    HidSim_SetZeroDelays(0);
    HidSim_ScriptFirmware(4, 200, 1);
    const QByteArray firmware = makeFirmware(0x0200, 210, Cid, 4);
    FirmwareRecorder recorder;
    QCOMPARE(UsbUpgrade_Start(bytes(firmware), length(firmware), FirmwareRecorder::callback(), 10000), 1);
    // Unplugging right after the start turns the scripted success into a final report ending in 0.
    HidSim_SetPlugged(d.interface, 0);
    QVERIFY(recorder.waitForFinal());
    QVERIFY(deliver());
    QCOMPARE(recorder.reports().last(), QByteArray("\x07\x02\x00", 3));
    HidSim_SetPlugged(d.interface, 1);
    int count = 5;
    UsbUpgradeC_FindBootDevices(bytes(firmware), length(firmware), &count);
    QCOMPARE(count, 1);
    // Leaving boot mode by hand shows the old version 0x0100, so nothing of the image was kept.
    HidSim_SetMouseBootMode(d.mouse, 0);
    QCOMPARE(UsbFinderC_GetVersion(d.path.constData()), 0x0100);
}

void TestHidUsbPairingFirmware::updateSendsProgressAndExactlyOneFinalReport()
{
    // Four progress reports and a final report make the five reports checked below. reports[0] and
    // reports[3] are the first and last progress reports.
    const Device d = addCableMouse(6);
    HidSim_ScriptFirmware(4, 0, 1);
    // The registration's own call is delivered and cleared first, so the single counted call comes
    // from the mouse restarting after the update.
    StartUsbChanged(&countHotplug, 600);
    QVERIFY(deliver());
    g_hotplugCalls = 0;
    FirmwareRecorder recorder;
    const QByteArray firmware = makeFirmware(0x0305, 210, Cid, 6);
    QCOMPARE(UsbUpgrade_Start(bytes(firmware), length(firmware), FirmwareRecorder::callback(), 10000), 1);
    QVERIFY(recorder.waitForFinal());
    QVERIFY(deliver());
    const QList<QByteArray> reports = recorder.reports();
    QCOMPARE(reports.size(), 5);
    QCOMPARE(reports[0], QByteArray("\x07\x01\x19", 3));
    QCOMPARE(reports[3], QByteArray("\x07\x01\x64", 3));
    QCOMPARE(reports[4], QByteArray("\x07\x02\x01", 3));
    QCOMPARE(recorder.finalReports(), 1);
    QVERIFY(recorder.allOffGuiThread());
    QCOMPARE(UsbFinderC_GetVersion(d.path.constData()), 0x0305);
    QCOMPARE(g_hotplugCalls.load(), 1);  // the mouse starts again with its new firmware
}

void TestHidUsbPairingFirmware::failedUpdateLeavesBootModeForARepair()
{
    // A 1 kHz receiver at version 0x0110 carries a mouse with MID 3, matching the KVR-1K image
    // below.
    const int receiver = addInterface(Receiver1kPid, 0, addMouse(3), false, 0, 0x0110);
    const QByteArray p = path(receiver);
    const QByteArray firmware = makeFirmware(0x0120, 211, Cid, 3, "KVR-1K");
    {
        HidSim_ScriptFirmware(2, 0, 0);
        FirmwareRecorder recorder;
        QCOMPARE(UsbUpgrade_Start(bytes(firmware), length(firmware), FirmwareRecorder::callback(), 10000), 1);
        QVERIFY(recorder.waitForFinal());
        QVERIFY(deliver());
        QCOMPARE(recorder.reports().last(), QByteArray("\x07\x02\x00", 3));
        QCOMPARE(recorder.finalReports(), 1);
    }
    // After the failed update the receiver is missing from the normal device search but counted as
    // a boot device. The second search overwrites the 0 left in count.
    int count = 5;
    UsbFinderC_FindHidDevicesByDefaultDeviceId(VendorId, Receiver1kPid, &count);
    QCOMPARE(count, 0);  // in its boot loader
    UsbUpgradeC_FindBootDevices(bytes(firmware), length(firmware), &count);
    QCOMPARE(count, 1);
    {
        // A successful script on the same image repairs the receiver: its slave version becomes
        // the image's 0x0120 and it no longer counts as waiting.
        HidSim_ScriptFirmware(3, 0, 1);
        FirmwareRecorder recorder;
        QCOMPARE(UsbUpgrade_Start(bytes(firmware), length(firmware), FirmwareRecorder::callback(), 10000), 1);
        QVERIFY(recorder.waitForFinal());
        QVERIFY(deliver());
        QCOMPARE(recorder.finalReports(), 1);
        QCOMPARE(recorder.reports().last(), QByteArray("\x07\x02\x01", 3));
    }
    int version = 0;
    QCOMPARE(UsbFinderC_GetSlaveVersion(p.constData(), &version), 1);
    QCOMPARE(version, 0x0120);
    UsbUpgradeC_FindBootDevices(bytes(firmware), length(firmware), &count);
    QCOMPARE(count, 0);
}

void TestHidUsbPairingFirmware::updateWithoutDeviceOrHeaderStillEndsOnce()
{
    // The only mouse has MID 1, so an image for MID 9 reaches no device.
    addCableMouse(1);
    const QByteArray noDevice = makeFirmware(0x0200, 210, Cid, 9);
    const QByteArray shortHeader = noDevice.left(100);
    {
        FirmwareRecorder recorder;
        // An image that fits no device still starts (returns 1) and then sends exactly one final
        // report, a failure.
        QCOMPARE(UsbUpgrade_Start(bytes(noDevice), length(noDevice), FirmwareRecorder::callback(), 10000), 1);
        QVERIFY(recorder.waitForFinal());
        QVERIFY(deliver());
        QCOMPARE(recorder.reports(), QList<QByteArray>{QByteArray("\x07\x02\x00", 3)});
    }
    {
        FirmwareRecorder recorder;
        // A truncated image is refused at the start (returns 0), yet the callback still gets a
        // single failure report.
        QCOMPARE(UsbUpgrade_Start(bytes(shortHeader), length(shortHeader), FirmwareRecorder::callback(), 10000), 0);
        QVERIFY(recorder.waitForFinal());
        QVERIFY(deliver());
        QCOMPARE(recorder.reports(), QList<QByteArray>{QByteArray("\x07\x02\x00", 3)});
    }
    // Without a callback the update is refused.
    QCOMPARE(UsbUpgrade_Start(bytes(noDevice), length(noDevice), nullptr, 10000), 0);
}

// The silent script stands for a library that never finishes: progress, then nothing; the
// device is left as it was.
void TestHidUsbPairingFirmware::silentScriptSendsNoFinalReport()
{
    const Device d = addCableMouse(6);
    HidSim_ScriptFirmware(2, 0, HIDSIM_FIRMWARE_SILENT);
    FirmwareRecorder recorder;
    const QByteArray firmware = makeFirmware(0x0305, 210, Cid, 6);
    // waitForFinal is not used, because this script never sends a final report. The two progress
    // reports are all that arrive.
    QCOMPARE(UsbUpgrade_Start(bytes(firmware), length(firmware), FirmwareRecorder::callback(), 10000), 1);
    QVERIFY(deliver());
    QCOMPARE(recorder.reports().size(), 2);
    QCOMPARE(recorder.finalReports(), 0);
    // The device keeps its version and stays online, as if no update had been tried.
    QCOMPARE(UsbFinderC_GetVersion(d.path.constData()), 0x0100);
    QCOMPARE(UsbFinderC_GetDeviceOnLine(d.path.constData()), 1);
}

// QTEST_MAIN builds a main that runs each private slot, with init before it and cleanup after it.
QTEST_MAIN(TestHidUsbPairingFirmware)
#include "tst_hidusb_pairing_firmware.moc"
