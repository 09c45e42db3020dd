// The simulated device library: finding devices, identification, online state and the
// receiver's own settings.
#include "support/HidSimScript.h"
#include "support/TestEnv.h"

#include <QtTest>

#include <memory>

using namespace SimScript;

// Each test gets a fresh simulated device set through init(), so devices added in one test are
// gone in the next; the fixture pointer m_env is the only shared state.
class TestHidUsbFinding : public QObject {
    Q_OBJECT
private slots:
    // Replacing the environment before every test function also re-runs each data row of a
    // data-driven test on an empty device set.
    void init() { m_env.reset(new TestEnv); }
    // Resetting here tears the simulated devices down before the next init(), so no device or path
    // outlives its test.
    void cleanup() { m_env.reset(); }

    void findsByIdsWrittenAnyWay_data();
    void findsByIdsWrittenAnyWay();
    void findLimitsAndKeepsArrayUntilNextFind();
    void identifiesOnlyAfterTheScriptedZeroAnswers();
    void onlineFollowsCableSleepAndPlug();
    void attributesAndVersions();
    void receiverLightAndLongRange();

private:
    std::unique_ptr<TestEnv> m_env;
};

// IDs are given as text: hex digits with or without a 0x or 0X prefix in either case match; a
// different product, a non-hex digit such as G, or an empty vendor finds nothing.
void TestHidUsbFinding::findsByIdsWrittenAnyWay_data()
{
    QTest::addColumn<QByteArray>("vid");
    QTest::addColumn<QByteArray>("pid");
    QTest::addColumn<int>("found");
    QTest::newRow("with 0x") << QByteArray("0x3554") << QByteArray("0xF500") << 1;
    QTest::newRow("bare lower case") << QByteArray("3554") << QByteArray("f500") << 1;
    QTest::newRow("upper 0X") << QByteArray("0X3554") << QByteArray("0XF500") << 1;
    QTest::newRow("other product") << QByteArray("0x3554") << QByteArray("0xF501") << 0;
    QTest::newRow("not a number") << QByteArray("0x35G4") << QByteArray("0xF500") << 0;
    QTest::newRow("empty") << QByteArray("") << QByteArray("0xF500") << 0;
}

void TestHidUsbFinding::findsByIdsWrittenAnyWay()
{
    QFETCH(QByteArray, vid);
    QFETCH(QByteArray, pid);
    QFETCH(int, found);
    const Device d = addCableMouse(1);
    // count is in and out: the caller's maximum of 5 going in, the number found coming back.
    int count = 5;
    char** paths = UsbFinderC_FindHidDevicesByDefaultDeviceId(vid.constData(), pid.constData(), &count);
    QCOMPARE(count, found);
    // The path is read only when something was found, since with a count of 0 the array holds no
    // entry to compare.
    if (found)
        QCOMPARE(QByteArray(paths[0]), d.path);
    count = 5;
    // The by-device-ID variant, called with the same text, must agree on the count for every row.
    paths = UsbFinderC_FindHidDevicesByDeviceId(vid.constData(), pid.constData(), 1, 5, &count);
    QCOMPARE(count, found);
}

// Seven receivers are added but the caller's maximum of 5 caps the result, and the paths come back
// in the order the devices were added.
void TestHidUsbFinding::findLimitsAndKeepsArrayUntilNextFind()
{
    QList<QByteArray> expected;
    for (int i = 0; i < 7; ++i)
        expected << addReceiverMouse(static_cast<uint8_t>(i + 1), 0).path;
    int count = 5;
    char** paths = UsbFinderC_FindHidDevicesByDefaultDeviceId(VendorId, Receiver1kPid, &count);
    QCOMPARE(count, 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(QByteArray(paths[i]), expected[i]);
    // Other calls (and other devices coming) leave the array alone.
    QCOMPARE(UsbFinderC_GetDeviceOnLine(paths[0]), 1);
    addCableMouse(9);
    QCOMPARE(QByteArray(paths[4]), expected[4]);
    count = 2;
    // A maximum of 2 cuts the seven matches down to exactly 2.
    paths = UsbFinderC_FindHidDevicesByDeviceId(VendorId, Receiver1kPid, 1, 5, &count);
    QCOMPARE(count, 2);
    count = 0;  // no maximum from the caller: the function's own limit
    paths = UsbFinderC_FindHidDevicesByDeviceId(VendorId, Receiver1kPid, 1, 5, &count);
    // Even with seven devices present, the library's own limit gives 5 here.
    QCOMPARE(count, 5);
}

void TestHidUsbFinding::identifiesOnlyAfterTheScriptedZeroAnswers()
{
    const int mouse = addMouse(31);
    // The cable interface reports kind 2 from the first call, but CID and MID come through only
    // after three zero answers, hence the loop of three.
    const int cable = addInterface(CablePid, 2, mouse, false, 3);
    const QByteArray p = path(cable);
    for (int i = 0; i < 3; ++i) {
        const UsbDeviceInfo info = UsbFinderC_GetDeviceInfo(p.constData());
        QCOMPARE(int(info.cid), 0);
        QCOMPARE(int(info.mid), 0);
        QCOMPARE(int(info.kind), 2);
    }
    UsbDeviceInfo info = UsbFinderC_GetDeviceInfo(p.constData());
    QCOMPARE(int(info.cid), int(Cid));
    // The fourth call returns the simulator's CID and the MID 31 given to addMouse.
    QCOMPARE(int(info.mid), 31);
    QCOMPARE(int(info.kind), 2);

    // A receiver without a mouse never knows one; an unknown path answers zeros.
    const QByteArray lonely = path(addInterface(Receiver4kPid, 1, -1));
    info = UsbFinderC_GetDeviceInfo(lonely.constData());
    QCOMPARE(int(info.cid) + int(info.mid), 0);
    QCOMPARE(int(info.kind), 1);
    // An unknown path and a null path both yield an all-zero kind rather than failing.
    info = UsbFinderC_GetDeviceInfo("sim:usb:9999");
    QCOMPARE(int(info.cid) + int(info.mid) + int(info.kind), 0);
    info = UsbFinderC_GetDeviceInfo(nullptr);
    QCOMPARE(int(info.kind), 0);
}

void TestHidUsbFinding::onlineFollowsCableSleepAndPlug()
{
    // A sleeping mouse on a cable still counts as online, while the same state behind a receiver
    // counts as offline.
    const Device cable = addCableMouse(1, false);  // asleep, but the cable carries it
    const Device wireless = addReceiverMouse(2, 1, false);
    QCOMPARE(UsbFinderC_GetDeviceOnLine(cable.path.constData()), 1);
    QCOMPARE(UsbFinderC_GetDeviceOnLine(wireless.path.constData()), 0);

    // Zero-initialised so the checks below see only what the call wrote.
    UsbAddressStatus status{};
    QCOMPARE(UsbFinderC_GetDeviceOnLineWithUsbAddress(wireless.path.constData(), &status), 0);
    // Byte 6 mirrors the online result; byte 8 carries the paired mouse's address byte 2 even
    // while offline.
    QCOMPARE(int(status.bytes[6]), 0);
    QCOMPARE(int(status.bytes[8]), 2);  // the paired mouse's address even while it sleeps

    HidSim_SetAwake(wireless.mouse, 1);
    QCOMPARE(UsbFinderC_GetDeviceOnLineWithUsbAddress(wireless.path.constData(), &status), 1);
    QCOMPARE(int(status.bytes[6]), 1);
    // Once awake, the three bytes from offset 7 are compared as a whole.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(status.bytes + 7), 3), QByteArray("\x4B\x02\x12", 3));

    HidSim_SetPlugged(cable.interface, 0);
    int count = 5;
    // An unplugged cable disappears from finding and reads as offline until plugged in again.
    UsbFinderC_FindHidDevicesByDefaultDeviceId(VendorId, CablePid, &count);
    QCOMPARE(count, 0);
    QCOMPARE(UsbFinderC_GetDeviceOnLine(cable.path.constData()), 0);
    HidSim_SetPlugged(cable.interface, 1);
    QCOMPARE(UsbFinderC_GetDeviceOnLine(cable.path.constData()), 1);

    HidSim_SetMouseBootMode(cable.mouse, 1);
    // Boot mode alone makes a plugged cable read offline.
    QCOMPARE(UsbFinderC_GetDeviceOnLine(cable.path.constData()), 0);
    HidSim_RemoveMouse(cable.mouse);  // its cable goes with it
    count = 5;
    UsbFinderC_FindHidDevicesByDefaultDeviceId(VendorId, CablePid, &count);
    QCOMPARE(count, 0);
}

void TestHidUsbFinding::attributesAndVersions()
{
    const int mouse = addMouse(4, true, 0x0107);
    const int receiver = addInterface(Receiver2kPid, 4, mouse, false, 0, 0x021A);
    const QByteArray p = path(receiver);
    UsbDeviceAttribute attribute{};
    QCOMPARE(UsbFinderC_GetUsbDeviceAttribute(p.constData(), &attribute), 1);
    // Attribute fields are little-endian byte pairs: bytes 0–1 give vendor 0x3554, bytes 2–3
    // product 0xF502, bytes 8–9 the receiver's own version 0x021A.
    QCOMPARE(attribute.bytes[0] | attribute.bytes[1] << 8, 0x3554);
    QCOMPARE(attribute.bytes[2] | attribute.bytes[3] << 8, 0xF502);
    QCOMPARE(attribute.bytes[8] | attribute.bytes[9] << 8, 0x021A);
    // Through the receiver's path, GetVersion answers the paired mouse's version 0x0107, whereas
    // the slave version is the receiver's 0x021A.
    QCOMPARE(UsbFinderC_GetVersion(p.constData()), 0x0107);
    int version = 0;
    QCOMPARE(UsbFinderC_GetSlaveVersion(p.constData(), &version), 1);
    QCOMPARE(version, 0x021A);

    const Device cable = addCableMouse(5);
    version = -1;
    // A cable has no slave version: the call returns 0 and leaves the -1 in place.
    QCOMPARE(UsbFinderC_GetSlaveVersion(cable.path.constData(), &version), 0);
    QCOMPARE(version, -1);
    UsbDeviceAttribute untouched{};
    QCOMPARE(UsbFinderC_GetUsbDeviceAttribute("sim:usb:9999", &untouched), 0);
    QCOMPARE(untouched.bytes[0], uint8_t(0));
}

void TestHidUsbFinding::receiverLightAndLongRange()
{
    // The last argument decides whether the receiver has a light; only fast gets one.
    const Device fast = addReceiverMouse(2, 1, true, true);
    const Device slow = addReceiverMouse(3, 0, true, false);
    DongleRGB record{};
    record.bytes[0] = 3;
    QCOMPARE(UsbFinderC_Set4KDongleRGB(fast.path.constData(), &record), 1);
    QCOMPARE(HidSim_LightMode(fast.interface), 3);
    DongleRGB read{};
    QCOMPARE(UsbFinderC_Get4KDongleRGBValue(fast.path.constData(), &read), 1);
    QCOMPARE(int(read.bytes[0]), 3);
    QCOMPARE(UsbFinderC_Set4KDongleRGB(slow.path.constData(), &record), 0);  // no light there
    // Only the light's own modes, 1 to 3, are taken.
    for (const int mode : {1, 0, 4, 255, 3}) {
        record.bytes[0] = uint8_t(mode);
        const bool known = mode >= 1 && mode <= 3;
        QCOMPARE(UsbFinderC_Set4KDongleRGB(fast.path.constData(), &record), known ? 1 : 0);
        QCOMPARE(HidSim_LightMode(fast.interface), known ? mode : 1);
    }

    // The sentinel 's' shows whether a call wrote the output at all.
    uint8_t mode = 's';
    QCOMPARE(UsbFinderC_GetLongRangeMode(fast.path.constData(), &mode), 1);
    // The light receiver starts with long range 0.
    QCOMPARE(int(mode), 0);
    QCOMPARE(UsbFinderC_SetLongRangeMode(fast.path.constData(), 1), 1);
    QCOMPARE(HidSim_LongRangeMode(fast.interface), 1);
    UsbFinderC_GetLongRangeMode(fast.path.constData(), &mode);
    QCOMPARE(int(mode), 1);

    mode = 's';
    QCOMPARE(UsbFinderC_GetLongRangeMode(slow.path.constData(), &mode), 0);
    // The receiver without these settings refuses both calls, leaving 's' in place and long range
    // at 0.
    QCOMPARE(int(mode), int('s'));
    QCOMPARE(UsbFinderC_SetLongRangeMode(slow.path.constData(), 1), 0);
    QCOMPARE(HidSim_LongRangeMode(slow.interface), 0);
}

// QTEST_MAIN builds the main function that runs every private slot of this class.
QTEST_MAIN(TestHidUsbFinding)
#include "tst_hidusb_finding.moc"
