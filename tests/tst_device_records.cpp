// Device records filled from the library and the catalogue, the frame's scan, and the
// device cache files.
#include "support/CatalogueText.h"
#include "support/HidSimScript.h"
#include "shell/ChoiceDevices.h"
#include "support/TestEnv.h"

#include "HIDUsbControl.h"
#include "common/UserConfig.h"
#include "device/CurrentDevice.h"
#include "device/DeviceCache.h"
#include "device/DeviceRecords.h"
#include "device/WorkingImage.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

using testcatalogue::encoded;

// Fills every byte of the image with (i * 13 + seed) mod 256, so two images built from different
// seeds below 256 differ at every byte. For example, seed 1 gives byte 0 = 1, byte 1 = 14 and byte
// 20 = 261 & 0xFF = 5.
FlashDataMap patternImage(uint8_t seed)
{
    FlashDataMap image{};
    auto* bytes = reinterpret_cast<uint8_t*>(&image);
    for (size_t i = 0; i < sizeof image; ++i)
        bytes[i] = static_cast<uint8_t>((i * 13 + seed) & 0xFF);
    return image;
}

// Compares the raw bytes of the whole struct, padding included; that is reliable here only because
// patternImage writes every byte.
bool sameImage(const FlashDataMap& a, const FlashDataMap& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Each slot starts from a fresh environment and an empty device state built by init, and cleanup
// clears that state again afterwards. The _data slots supply the rows that their matching slots
// fetch.
class DeviceRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cacheFileNameUsesUpperCaseHex();
    void cacheFileRoundTrip();
    void badCacheFilesAreRefused_data();
    void badCacheFilesAreRefused();
    void bothFillsShareTheCableRule_data();
    void bothFillsShareTheCableRule();
    void versionText();
    void identifiedAtTheNinthAnswerFailsAtTheTenth_data();
    void identifiedAtTheNinthAnswerFailsAtTheTenth();
    void unlistedModels_data();
    void unlistedModels();
    void foundCurrentDeviceKeepsItsVersionTexts();
    void frameScanFindsTheCurrentDeviceAgain();
    void scanWithoutCurrentDeviceListsEverything();

private:
    void writeCatalogue(int deviceTotal);
    int addMouse(uint8_t cid, uint8_t mid);
    int addInterface(int mouseId, int kind, const char* pid = "0xF511");

    // The per-test environment; its home() is the root that the device cache folder is expected
    // under.
    std::unique_ptr<TestEnv> m_env;
};

void DeviceRecordsTest::init()
{
    m_env = std::make_unique<TestEnv>();
    // Global current-device state and the frame's list persist between slots, so they are cleared
    // before the environment is rebuilt.
    ResetCurrentDevice();
    MainPageDeviceList.clear();
    // Default catalogue: CID 10 with three models, MIDs 20, 31 and 40 in sections Drive1 to
    // Drive3.
    writeCatalogue(3);
}

void DeviceRecordsTest::cleanup()
{
    ResetCurrentDevice();
    // Device state is cleared before the environment it may refer to is destroyed.
    MainPageDeviceList.clear();
    m_env.reset();
}

void DeviceRecordsTest::writeCatalogue(int deviceTotal)
{
    // Each fixture differs in size from the one before: the settings layer keeps a cached
    // file while its size and (coarse) modification time stay the same.
    static int revision = 0;
    ++revision;
    // The leading comment line has revision % 50 'x' characters, so consecutive fixtures differ in
    // length; for example, revision 1 gives "; x" and revision 2 gives "; xx". The Drive sections
    // are always written, even when DeviceTotal is smaller than three.
    const QByteArray ini = "; " + QByteArray(revision % 50, 'x') + "\n[Option]\nDeviceTotal="
        + QByteArray::number(deviceTotal) + "\nCID=" + encoded({"10"})
        + "\n[Drive1]\nMID=20\n[Drive2]\nMID=31\n[Drive3]\nMID=40\n";
    testcatalogue::write(*m_env, ini);
}

int DeviceRecordsTest::addMouse(uint8_t cid, uint8_t mid)
{
    HidSimMouseSetup setup{};
    setup.cid = cid;
    setup.mid = mid;
    // These three address bytes come back as a record's statusBytes in
    // foundCurrentDeviceKeepsItsVersionTexts.
    setup.address[0] = 0xA1;
    setup.address[1] = 0xB2;
    setup.address[2] = 0xC3;
    setup.version = 0x0105;
    setup.battery = 50;
    setup.awake = 1;
    return HidSim_AddMouse(&setup);
}

int DeviceRecordsTest::addInterface(int mouseId, int kind, const char* pid)
{
    HidSimInterfaceSetup setup{};
    setup.vid = "0x3554";
    setup.pid = pid;
    setup.kind = kind;
    // 0x021B is formatted as "v2.1b", the firmware text that frameScanFindsTheCurrentDeviceAgain
    // expects.
    setup.version = 0x021B;
    setup.mouseId = mouseId;
    return HidSim_AddInterface(&setup);
}

void DeviceRecordsTest::cacheFileNameUsesUpperCaseHex()
{
    // Both numbers are written as two upper-case hex digits with zero padding: 10 gives 0A, 31
    // gives 1F and 0 gives 00.
    QCOMPARE(DeviceCacheFileName(10, 31), QStringLiteral("Device_CID0A_MID1F.bin"));
    QCOMPARE(DeviceCacheFileName(0, 255), QStringLiteral("Device_CID00_MIDFF.bin"));
    QCOMPARE(DeviceCacheFolder(), m_env->home() + "/.local/share/TrelmC/Device_Info/");
}

void DeviceRecordsTest::cacheFileRoundTrip()
{
    const QString name = DeviceCacheFileName(10, 31);
    QVERIFY(WriteDeviceInfoFile(name, patternImage(1)));
    // 10432 bytes is the 4-byte length prefix plus the 10428-byte image.
    QCOMPARE(QFileInfo(DeviceCacheFolder() + name).size(), qint64(10432));

    // Overwriting replaces the whole image and leaves no temporary file behind.
    QVERIFY(WriteDeviceInfoFile(name, patternImage(2)));
    QCOMPARE(QDir(DeviceCacheFolder()).entryList(QDir::Files), QStringList{name});

    FlashDataMap read{};
    QVERIFY(ReadDeviceInfoFile(name, &read));
    QVERIFY(sameImage(read, patternImage(2)));

    // The stream form: big-endian length then the bytes.
    QFile file(DeviceCacheFolder() + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 0x000028bc is 10428, the image size, stored big-endian.
    QCOMPARE(file.read(4), QByteArray::fromHex("000028bc"));

    FlashDataMap untouched = patternImage(9);
    // Reading a missing file fails and must leave the destination exactly as it was.
    QVERIFY(!ReadDeviceInfoFile(DeviceCacheFileName(1, 1), &untouched));
    QVERIFY(sameImage(untouched, patternImage(9)));
}

void DeviceRecordsTest::badCacheFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    // QDataStream writes the quint32 big-endian by default, and then actual bytes of 0x5A follow.
    // A file is valid only when both the declared and the actual length are 10428.
    auto block = [](quint32 declared, int actual) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << declared;
        bytes.append(QByteArray(actual, char(0x5A)));
        return bytes;
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("length only") << block(10428, 0);
    QTest::newRow("truncated image") << block(10428, 10427);
    QTest::newRow("declared shorter") << block(100, 100);
    QTest::newRow("declared longer") << block(20000, 20000);
    QTest::newRow("declared longer than the file") << block(20000, 10428);
    QTest::newRow("trailing bytes") << block(10428, 10429);
    // 0xFFFFFFFF is the length QDataStream uses to mark a null QByteArray, so it must not be read
    // as a huge size.
    QTest::newRow("null block") << block(0xFFFFFFFF, 10428);
}

void DeviceRecordsTest::badCacheFilesAreRefused()
{
    QFETCH(QByteArray, content);
    QDir().mkpath(DeviceCacheFolder());
    QFile file(DeviceCacheFolder() + "Device_CID0A_MID1F.bin");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // The output is prefilled with a known pattern so that any partial write during a refused read
    // would be caught.
    FlashDataMap out = patternImage(7);
    QVERIFY(!ReadDeviceInfoFile("Device_CID0A_MID1F.bin", &out));
    QVERIFY(sameImage(out, patternImage(7)));
}

void DeviceRecordsTest::bothFillsShareTheCableRule_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cable");
    // Only interface kinds 2 and 3 carry the cable flag; every receiver kind leaves it at 0.
    QTest::newRow("1 kHz receiver") << 0 << 0;
    QTest::newRow("4 kHz receiver") << 1 << 0;
    QTest::newRow("cable") << 2 << 1;
    QTest::newRow("8 kHz cable") << 3 << 1;
    QTest::newRow("2 kHz receiver") << 4 << 0;
    QTest::newRow("8 kHz receiver") << 5 << 0;
}

// The choice page's record and the frame's record of one device agree on the cable flag.
void DeviceRecordsTest::bothFillsShareTheCableRule()
{
    QFETCH(int, kind);
    QFETCH(int, cable);
    // Builds a mouse with CID 10 and MID 31 behind one interface of the given kind, then addresses
    // it by its simulated path.
    const QString path = QString::fromUtf8(SimScript::path(addInterface(addMouse(10, 31), kind)));
    DeviceAllInfo frame;
    frame.path = path;
    FillDeviceRecord(frame, path);
    DeviceAllInfo choice;
    choice.path = path;
    QVERIFY(FillChoiceDeviceRecord(choice));
    QCOMPARE(int(frame.cableFlag), cable);
    QCOMPARE(int(choice.cableFlag), cable);
}

void DeviceRecordsTest::versionText()
{
    // The tests expect the major part (above the low byte) in decimal and the low byte in
    // lower-case hex without padding, so 0x010A gives 1 and a, and 0x0210 gives 2 and 10.
    QCOMPARE(FormatVersionText(0x010A), QStringLiteral("v1.a"));
    QCOMPARE(FormatVersionText(0x0210), QStringLiteral("v2.10"));
    QCOMPARE(FormatVersionText(0), QStringLiteral("v0.0"));
    // A major part above 255 keeps all its bits.
    QCOMPARE(FormatVersionText(0x012305), QStringLiteral("v291.5"));
}

void DeviceRecordsTest::identifiedAtTheNinthAnswerFailsAtTheTenth_data()
{
    // unknownAnswers is how many GetDeviceInfo replies stay unidentified; at most ten calls are
    // made. With 8, the ninth call identifies (9 calls, success); with 9, all ten fail.
    QTest::addColumn<int>("unknownAnswers");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("calls");
    QTest::newRow("first answer") << 0 << 1 << 1;
    QTest::newRow("ninth answer") << 8 << 1 << 9;
    QTest::newRow("tenth answer") << 9 << 0 << 10;
    QTest::newRow("never") << 100 << 0 << 10;
}

void DeviceRecordsTest::identifiedAtTheNinthAnswerFailsAtTheTenth()
{
    QFETCH(int, unknownAnswers);
    QFETCH(int, result);
    QFETCH(int, calls);
    const int receiver = addInterface(addMouse(10, 31), 5);
    // The simulator is scripted before the log is cleared, so only the fill's own calls are
    // counted.
    QCOMPARE(HidSim_SetIdentifyAfter(receiver, unknownAnswers), 0);
    HidSim_ClearCallLog();

    DeviceAllInfo record;
    record.path = QString::fromUtf8(SimScript::path(receiver));
    QCOMPARE(FillDeviceRecord(record, record.path), result);
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbFinderC_GetDeviceInfo")), calls);
    QCOMPARE(int(record.cableFlag), 0);  // an 8 kHz receiver
    if (result == 1) {
        // MID 31 is the second catalogue model, so its index is 1.
        QCOMPARE(record.modelIndex, 1);
        QCOMPARE(int(record.cid), 10);
        QCOMPARE(int(record.mid), 31);
        QCOMPARE(int(record.kind), 5);
        QCOMPARE(int(record.online), 1);
    } else {
        // On failure the expected index equals the catalogue size, 3, and the identity fields stay
        // zero.
        QCOMPARE(record.modelIndex, 3);
        QCOMPARE(int(record.cid), 0);
        QCOMPARE(int(record.mid), 0);
        QCOMPARE(int(record.kind), 0);
        QCOMPARE(int(record.online), 0);
    }
}

void DeviceRecordsTest::unlistedModels_data()
{
    QTest::addColumn<int>("deviceTotal");
    QTest::addColumn<int>("cid");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("modelIndex");
    // Result 2 means the CID matched but MID 99 is not listed; result 3 means a different CID;
    // result 0 means the catalogue has no models. In every case, cid and mid stay 0.
    QTest::newRow("catalogue CID, unknown MID") << 3 << 10 << 2 << 3;
    QTest::newRow("other CID") << 3 << 11 << 3 << 3;
    QTest::newRow("no models") << 0 << 10 << 0 << 0;
}

void DeviceRecordsTest::unlistedModels()
{
    QFETCH(int, deviceTotal);
    QFETCH(int, cid);
    QFETCH(int, result);
    QFETCH(int, modelIndex);
    // Replaces the catalogue written by init; the revision counter keeps its size different so it
    // is read again.
    writeCatalogue(deviceTotal);
    const int cable = addInterface(addMouse(uint8_t(cid), 99), 2);

    DeviceAllInfo record;
    record.path = QString::fromUtf8(SimScript::path(cable));
    QCOMPARE(FillDeviceRecord(record, record.path), result);
    QCOMPARE(record.modelIndex, modelIndex);
    QCOMPARE(int(record.cid), 0);
    QCOMPARE(int(record.mid), 0);
}

void DeviceRecordsTest::foundCurrentDeviceKeepsItsVersionTexts()
{
    const int receiver = addInterface(addMouse(10, 20), 1);
    DeviceAllInfo current;
    current.path = QString::fromUtf8(SimScript::path(receiver));
    // A non-empty firmware text on the current record is expected to survive the fill.
    current.firmwareVersion = "v9.9";
    current.modelIndex = 0;
    current.kind = 1;
    SetCurrentDeviceRecord(current);
    // The loaded flag checks that refilling the same device does not discard the working image.
    SetWorkingImageLoaded(true);

    DeviceAllInfo record;
    record.path = current.path;
    record.firmwareVersion = "v2.1b";
    record.mouseVersion.clear();
    QCOMPARE(FillDeviceRecord(record, record.path), 1);
    // The status bytes are the three address bytes set in addMouse.
    QCOMPARE(record.statusBytes, (QList<uint8_t>{0xA1, 0xB2, 0xC3}));
    QCOMPARE(int(record.online), 1);
    QCOMPARE(int(record.cableFlag), 0);

    const DeviceAllInfo after = CurrentDeviceRecord();
    QCOMPARE(after.firmwareVersion, QStringLiteral("v9.9"));  // kept: it was not empty
    QCOMPARE(int(after.kind), 1);
    QCOMPARE(after.statusBytes, record.statusBytes);
    QVERIFY(WorkingImageLoaded());  // the same device: the loaded image still belongs to it
}

void DeviceRecordsTest::frameScanFindsTheCurrentDeviceAgain()
{
    const int mouse = addMouse(10, 31);
    const int cable = addInterface(mouse, 2, "0xF511");
    const int other = addInterface(addMouse(10, 40), 2, "0xF512");
    DeviceAllInfo current;
    current.path = QString::fromUtf8(SimScript::path(cable));
    current.modelIndex = 1;
    current.kind = 2;
    SetCurrentDeviceRecord(current);
    // A path that matches nothing, so the final check proves that the scan itself set the current
    // path to the matching device.
    SetCurrentDevicePath("placeholder");

    ScanDevices("0x3554", {"0xF511", "0xF512"});

    // The other mouse is a different model and is left out of the frame's list.
    QCOMPARE(MainPageDeviceList.size(), 1);
    QCOMPARE(MainPageDeviceList.at(0).path, QString::fromUtf8(SimScript::path(cable)));
    QCOMPARE(MainPageDeviceList.at(0).productId, QStringLiteral("0xF511"));
    // Comes from the interface version 0x021B.
    QCOMPARE(MainPageDeviceList.at(0).firmwareVersion, QStringLiteral("v2.1b"));
    QCOMPARE(CurrentDevicePath(), SimScript::path(cable));
    Q_UNUSED(other);
}

void DeviceRecordsTest::scanWithoutCurrentDeviceListsEverything()
{
    addInterface(addMouse(10, 31), 2, "0xF511");
    // Kind 0 is a receiver, so the two listed devices differ in kind.
    addInterface(addMouse(10, 40), 0, "0xF512");
    HidSim_ClearCallLog();

    // 0xF513 has no interface, so it adds nothing to the list.
    ScanDevices("0x3554", {"0xF511", "0xF512", "0xF513"});

    QCOMPARE(MainPageDeviceList.size(), 2);
    for (const DeviceAllInfo& record : MainPageDeviceList) {
        QCOMPARE(record.vendorId, QStringLiteral("0x3554"));
        QCOMPARE(int(record.online), 0);
        QCOMPARE(record.modelIndex, 0);
    }
    // Without a current device, the scan lists devices without querying any mouse, so nothing is
    // identified and each stays offline with index 0.
    QCOMPARE(SimScript::countCalls(QStringLiteral("UsbFinderC_GetDeviceInfo")), 0);
    QVERIFY(CurrentDevicePath().isEmpty());
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(DeviceRecordsTest)
#include "tst_device_records.moc"
