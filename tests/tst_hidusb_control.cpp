// The simulated device library's scripting side: default devices, scenario files, the
// plug tool's commands and its socket, the call log and reset.
#include "support/HidSimScript.h"
#include "support/TestEnv.h"

#include <QtTest>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace SimScript;

namespace {

// Runs one plug-tool command line in-process and returns its reply text; the status code goes to
// result when a pointer is given.
QByteArray command(const char* line, int* result = nullptr)
{
    // Zeroed so the reply ends at a NUL even when the call writes nothing; QByteArray(reply)
    // copies up to the first NUL.
    char reply[4096] = {0};
    const int r = HidSim_ControlCommand(line, reply, sizeof reply);
    if (result)
        *result = r;
    return QByteArray(reply);
}

// One device as the finder reports it: its path, its info record and whether it counts as online.
struct Found {
    QByteArray path;
    UsbDeviceInfo info{};
    bool online = false;
};

// Lists the simulated devices of the vendor with product pid and asks the finder about each one.
// count starts at 5 and is passed by address, and the loop reads as many paths as count holds
// after the call. All paths are copied into owned byte arrays first, so the per-device calls that
// follow work only on the copies.
QList<Found> findAll(const char* pid)
{
    QList<Found> found;
    int count = 5;
    char** paths = UsbFinderC_FindHidDevicesByDefaultDeviceId(VendorId, pid, &count);
    QList<QByteArray> copies;
    for (int i = 0; i < count; ++i)
        copies << QByteArray(paths[i]);
    for (const QByteArray& p : copies) {
        Found f;
        f.path = p;
        f.info = UsbFinderC_GetDeviceInfo(p.constData());
        f.online = UsbFinderC_GetDeviceOnLine(p.constData()) != 0;
        found << f;
    }
    return found;
}

// Builds a Unix socket address from path: the local 8-bit name goes into sun_path together with
// its terminating NUL, and every other byte stays zero from the value-initialisation.
sockaddr_un socketAddress(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    return address;
}

// A client of the control socket, or -1.
int connectTo(const QString& path)
{
    // On any failure the socket is closed again, so no descriptor stays open. This matters where
    // descriptors are counted in the last test.
    const sockaddr_un address = socketAddress(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// A listening socket at path (another program's, or an impostor's), or -1.
int listenAt(const QString& path)
{
    // Binds and listens with a backlog of 4. Like connectTo, it closes the socket when bind or
    // listen fails.
    const sockaddr_un address = socketAddress(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Polls with a zero timeout, so it returns at once. POLLIN on a listening socket means a
// connection is waiting to be accepted.
bool hasWaitingClient(int listening)
{
    pollfd p{listening, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Sends one command line on a connected client, reads the whole reply (at most 5 s) and closes.
QByteArray askOn(int fd, const QByteArray& line)
{
    // A bad descriptor or a short write closes the descriptor and returns "no connection". No test
    // expects that text, so the comparison fails and shows it.
    if (fd < 0 || ::write(fd, line.constData(), size_t(line.size())) != line.size()) {
        if (fd >= 0)
            ::close(fd);
        return "no connection";
    }
    QByteArray reply;
    char buffer[512];
    pollfd p{fd, POLLIN, 0};
    // Each poll waits up to 5 s anew. The loop ends when no data comes for 5 s, or when read
    // returns 0 because the server closed the connection, or when read fails.
    while (::poll(&p, 1, 5000) > 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        reply.append(buffer, int(n));
    }
    ::close(fd);
    return reply;
}

QByteArray ask(const QString& path, const QByteArray& line)
{
    return askOn(connectTo(path), line);
}

// Outcome of one simctl run. exitCode stays -1 when the tool did not finish within the wait.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the built simctl tool from the output folder with the given environment and waits up to
// 20 s. On timeout it returns the run with exitCode -1 and empty output.
ToolRun simctl(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(KAVRO_OUTPUT_DIR "/simctl"), arguments);
    ToolRun run;
    if (!tool.waitForFinished(20000))
        return run;
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

// The control socket's thread: its task folder below /proc/self/task, empty when none runs.
QString serverTask()
{
    // Each folder below /proc/self/task is one thread of this process. Its comm file holds the
    // thread's name, and that name is compared after trimming the newline.
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "hidsim-control")
            return tasks.filePath(task);
    }
    return {};
}

// How often the thread was switched out: every wake-up counts once.
qint64 contextSwitches(const QString& task)
{
    // Both voluntary_ctxt_switches and nonvoluntary_ctxt_switches contain the key, so the two are
    // summed: for example 3 and 1 give 4. It returns -1 when the file cannot be opened.
    QFile status(task + "/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.contains("ctxt_switches:"))
            total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return total;
}

// The thread's CPU time so far in nanoseconds, from its open schedstat file: a thread that
// spins does not sleep, so it is hardly ever switched out, but its CPU time grows.
qint64 cpuNs(int schedstat)
{
    // pread at offset 0 rereads the same open descriptor without seeking. The first number in
    // schedstat is the run time in nanoseconds, which strtoll reads up to the first space. At most
    // 127 bytes are read, so the zeroed last byte keeps the text terminated; a failed or empty
    // read gives -1.
    char text[128] = {0};
    return ::pread(schedstat, text, sizeof text - 1, 0) > 0 ? std::strtoll(text, nullptr, 10) : -1;
}

// True when the thread is in the interruptible sleep state "S". The state letter follows the
// closing parenthesis of the name and a space, hence lastIndexOf(')') + 2. The last parenthesis is
// taken because a name may itself contain one.
bool taskSleeps(const QString& task)
{
    QFile stat(task + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "S";
}

}  // namespace

// Each test slot gets a fresh TestEnv. Its socket lives in a run folder inside that environment's
// home.
class TestHidUsbControl : public QObject {
    Q_OBJECT
private slots:
    // The run folder is made owner-only (0700), since the library accepts a socket only in a
    // private folder of this user. KAVRO_SIM_SOCKET points both the library and simctl at the
    // socket.
    void init()
    {
        m_env.reset(new TestEnv);
        m_socket = m_env->home() + "/run/sim.sock";
        QDir().mkpath(m_env->home() + "/run");
        QFile::setPermissions(m_env->home() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("KAVRO_SIM_SOCKET", m_socket.toLocal8Bit());
    }
    void cleanup()
    {
        // Stops the control server whether or not the test started one. This comes before the
        // environment is destroyed, so the socket file inside the home is removed while the folder
        // still exists.
        HidSim_ControlServer(0, nullptr, 0);
        qunsetenv("KAVRO_SIM_SOCKET");
        m_env.reset();
    }

    void defaultsShowEveryKindOfTile();
    void scenarioFileReplacesTheDevices();
    void scenarioNumbersAreDecimalUnlessHex_data();
    void scenarioNumbersAreDecimalUnlessHex();
    void badScenarioFilesChangeNothing_data();
    void badScenarioFilesChangeNothing();
    void unreadableScenarioChangesNothing();
    void plugToolCommands();
    void callLogRecordsArgumentsAndResetClearsAll();
    void socketPlace_data();
    void socketPlace();
    void socketOnlyInAPrivateFolderOfOurs_data();
    void socketOnlyInAPrivateFolderOfOurs();
    void socketTakenOverOnlyFromACrashedProgram();
    void idleClientsDoNotDelayACommand();
    void idleServerNeverWakesAndStopsAtOnce();
    void noDescriptorLeftIsWaitedOutWithoutSpinning();

private:
    // The system environment plus this test's socket path, so simctl talks to the server of this
    // test.
    QProcessEnvironment toolEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KAVRO_SIM_SOCKET"), m_socket);
        return environment;
    }
    QString m_socket;
    // Always writes to the same file and truncates it, so each call replaces the previous scenario
    // text.
    QString writeScenario(const QByteArray& text)
    {
        const QString name = m_env->home() + "/scenario.txt";
        QFile file(name);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        return name;
    }
    std::unique_ptr<TestEnv> m_env;
};

void TestHidUsbControl::defaultsShowEveryKindOfTile()
{
    // Replaces the devices with the built-in set: one cable and three receivers, but no 8 kHz
    // receiver.
    HidSim_LoadDefaults();
    const QList<Found> cable = findAll(CablePid);
    const QList<Found> fast = findAll(Receiver4kPid);
    const QList<Found> slow = findAll(Receiver1kPid);
    const QList<Found> middle = findAll(Receiver2kPid);
    QCOMPARE(cable.size(), 1);
    QCOMPARE(fast.size(), 1);
    QCOMPARE(slow.size(), 1);
    QCOMPARE(middle.size(), 1);
    QCOMPARE(findAll(Receiver8kPid).size(), 0);
    QCOMPARE(int(cable[0].info.kind), 2);
    QCOMPARE(int(cable[0].info.mid), 1);
    QCOMPARE(int(cable[0].info.cid), 0x0A);
    QVERIFY(cable[0].online);
    QCOMPARE(int(fast[0].info.kind), 1);
    QCOMPARE(int(fast[0].info.mid), 2);
    QVERIFY(fast[0].online);
    QCOMPARE(int(slow[0].info.kind), 0);
    QCOMPARE(int(slow[0].info.mid), 4);
    QVERIFY(!slow[0].online);
    QCOMPARE(int(middle[0].info.kind), 4);
    QCOMPARE(int(middle[0].info.mid), 5);
    QVERIFY(middle[0].online);
    // Vendor, product and instance; the 2 kHz receiver came last, so the first three keep the
    // instances they always had.
    const QList<QByteArray> order{cable[0].path, fast[0].path, slow[0].path, middle[0].path};
    // A path is "sim:usb:" followed by vendor, product and a four-digit instance. Instances follow
    // the order in which devices were created, 0 to 3 here.
    QCOMPARE(order, (QList<QByteArray>{"sim:usb:3554:f500:0000", "sim:usb:3554:f503:0001", "sim:usb:3554:f501:0002",
                                       "sim:usb:3554:f502:0003"}));
    uint8_t mode = 's';
    QCOMPARE(UsbFinderC_GetLongRangeMode(fast[0].path.constData(), &mode), 1);
    QByteArray image(HIDUSB_IMAGE_SIZE, '\0');
    // Image 0, 0 of the default set; its first two bytes carry the polling rate and the number of
    // DPI levels.
    QCOMPARE(HidSim_GetImage(0, 0, reinterpret_cast<uint8_t*>(image.data())), 0);
    QCOMPARE(int(image[0]), 0x01);  // 1000 Hz
    QCOMPARE(int(image[1]), 4);     // four DPI levels
}

void TestHidUsbControl::scenarioFileReplacesTheDevices()
{
    // Added before the scenario loads; the load must remove it.
    const Device gone = addCableMouse(9);
    // Lines are a device type, a name or "-" for an unpaired receiver, then key=value pairs, and
    // text after '#' is ignored. A cable or receiver names the mouse it carries, for example
    // "desk". vid and pid appear here with and without 0x, yet the travel receiver is still found
    // under its product id.
    const QString name = writeScenario("# two mice\n"
                                       "mouse desk cid=0x0A mid=4 address=4B:40:04 version=0x0106 battery=90\n"
                                       "mouse travel cid=10 mid=5 awake=0 battery=15 charging=1\n"
                                       "cable desk vid=0x3554 pid=0xF500 kind=2 version=0x0106\n"
                                       "receiver travel vid=3554 pid=f502 kind=4 version=0x0201 longrange=1\n"
                                       "receiver - vid=0x3554 pid=0xF504 kind=5 identify=2   # not paired\n");
    QCOMPARE(HidSim_LoadScenario(name.toLocal8Bit().constData()), 0);
    const QList<Found> cable = findAll(CablePid);
    QCOMPARE(cable.size(), 1);
    QCOMPARE(int(cable[0].info.mid), 4);
    // A cable of the same vendor and product: it does not take the gone one's path.
    QVERIFY(cable[0].path != gone.path);
    // The removed cable's path no longer answers as online.
    QCOMPARE(UsbFinderC_GetDeviceOnLine(gone.path.constData()), 0);
    UsbAddressStatus status{};
    UsbFinderC_GetDeviceOnLineWithUsbAddress(cable[0].path.constData(), &status);
    // The mouse's address 4B:40:04 shows up in bytes 7 to 9 of the address status.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(status.bytes + 7), 3), QByteArray("\x4B\x40\x04", 3));
    const QList<Found> travel = findAll(Receiver2kPid);
    QCOMPARE(travel.size(), 1);
    QCOMPARE(int(travel[0].info.mid), 5);
    // The travel mouse has awake=0, so its receiver reports it offline.
    QVERIFY(!travel[0].online);
    // The unpaired receiver with pid 0xF504 is found as the 8 kHz receiver and keeps its kind 5.
    QCOMPARE(findAll(Receiver8kPid).size(), 1);
    QCOMPARE(int(findAll(Receiver8kPid)[0].info.kind), 5);
}

void TestHidUsbControl::scenarioNumbersAreDecimalUnlessHex_data()
{
    QTest::addColumn<QByteArray>("mid");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << QByteArray("19") << 19;
    // Read as C octal, "010" would be 8; the scenario reader gives 10.
    QTest::newRow("leading zero is not octal") << QByteArray("010") << 10;
    // "08" would not be a valid octal number; here it reads as 8.
    QTest::newRow("eight and nine after a zero") << QByteArray("08") << 8;
    QTest::newRow("hex") << QByteArray("0x13") << 19;
    QTest::newRow("hex upper-case") << QByteArray("0X1F") << 31;
}

void TestHidUsbControl::scenarioNumbersAreDecimalUnlessHex()
{
    QFETCH(QByteArray, mid);
    QFETCH(int, expected);
    // The cable line names mouse m, so the cable's info carries that mouse's mid.
    const QString name = writeScenario("mouse m cid=10 mid=" + mid + "\ncable m vid=0x3554 pid=0xF500 kind=2\n");
    QCOMPARE(HidSim_LoadScenario(name.toLocal8Bit().constData()), 0);
    const QList<Found> cable = findAll(CablePid);
    QCOMPARE(cable.size(), 1);
    QCOMPARE(int(cable[0].info.mid), expected);
}

// Each row is a whole scenario file that must be rejected as a unit.
void TestHidUsbControl::badScenarioFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("unknown device") << QByteArray("keyboard k cid=1 mid=1\n");
    QTest::newRow("mouse without mid") << QByteArray("mouse m cid=10\n");
    // The cable names a mouse that no line defined.
    QTest::newRow("unknown mouse") << QByteArray("cable nobody vid=0x3554 pid=0xF500 kind=2\n");
    // Kind 1 is what the 4 kHz receiver reports in the defaults, and a cable refuses it.
    QTest::newRow("receiver kind on cable") << QByteArray("mouse m cid=10 mid=1\ncable m vid=1 pid=2 kind=1\n");
    QTest::newRow("bad id") << QByteArray("mouse m cid=10 mid=1\ncable m vid=0xZZ pid=2 kind=2\n");
    QTest::newRow("battery too high") << QByteArray("mouse m cid=10 mid=1 battery=101\n");
    QTest::newRow("not key=value") << QByteArray("mouse m cid=10 mid=1 awake\n");
    QTest::newRow("hex digits without 0x") << QByteArray("mouse m cid=10 mid=1F\n");
    QTest::newRow("0x without digits") << QByteArray("mouse m cid=10 mid=0x\n");
    QTest::newRow("signed number") << QByteArray("mouse m cid=10 mid=+5\n");
    QTest::newRow("signed hex") << QByteArray("mouse m cid=10 mid=0x-5\n");
    QTest::newRow("light mode past the last") << QByteArray("receiver - vid=0x3554 pid=0xF503 kind=1 light=4\n");
    QTest::newRow("light mode 0 on a receiver with a light") << QByteArray("receiver - vid=0x3554 pid=0xF503 kind=1 light=0\n");
    QTest::newRow("light on a receiver without one") << QByteArray("receiver - vid=0x3554 pid=0xF501 kind=0 light=2\n");
}

// d is online before the load. After the bad file and a missing file both return -1, it must still
// be online. The control command "scenario <path>" rejects the same text with an "error: line"
// reply and status -1.
void TestHidUsbControl::badScenarioFilesChangeNothing()
{
    QFETCH(QByteArray, text);
    const Device d = addCableMouse(1);
    QCOMPARE(HidSim_LoadScenario(writeScenario(text).toLocal8Bit().constData()), -1);
    QCOMPARE(HidSim_LoadScenario("/nonexistent/scenario.txt"), -1);
    QCOMPARE(UsbFinderC_GetDeviceOnLine(d.path.constData()), 1);
    int result = 0;
    // writeScenario writes the same text to the same file again.
    QVERIFY(command(("scenario " + writeScenario(text)).toLocal8Bit().constData(), &result).startsWith("error: line"));
    QCOMPARE(result, -1);
}

void TestHidUsbControl::unreadableScenarioChangesNothing()
{
    // A regular file whose first read fails: the error is no empty scenario that removes every device.
    const char* unreadable = "/proc/self/mem";
    const Device d = addCableMouse(1);
    QCOMPARE(HidSim_LoadScenario(unreadable), -1);
    int result = 0;
    // This reply differs from the "error: line" replies of files that read but do not parse.
    QCOMPARE(command(QByteArray("scenario ") + unreadable, &result), QByteArray("error: cannot read the file"));
    QCOMPARE(result, -1);
    QCOMPARE(UsbFinderC_GetDeviceOnLine(d.path.constData()), 1);
}

void TestHidUsbControl::plugToolCommands()
{
    // Mouse and device indexes in the plug commands follow creation order: this cable mouse is 0
    // and the receiver mouse is 1.
    const Device cable = addCableMouse(1);
    // With false as the third argument the mouse starts asleep, which the list shows.
    const Device wireless = addReceiverMouse(2, 1, false);
    int result = 0;
    const QByteArray list = command("list", &result);
    QCOMPARE(result, 0);
    QVERIFY(list.contains("mouse 1 cid=0x0A mid=2"));
    QVERIFY(list.contains("asleep"));
    QVERIFY(list.contains("cable 0 sim:usb:3554:f500:0000"));

    // unplug and plug take the index of the device and switch its online state.
    QCOMPARE(command("unplug 0"), QByteArray("ok"));
    QCOMPARE(UsbFinderC_GetDeviceOnLine(cable.path.constData()), 0);
    QCOMPARE(command("plug 0"), QByteArray("ok"));
    QCOMPARE(UsbFinderC_GetDeviceOnLine(cable.path.constData()), 1);
    // wake and sleep act on the mouse index, and the receiver's online state follows the mouse.
    QCOMPARE(command("wake 1"), QByteArray("ok"));
    QCOMPARE(UsbFinderC_GetDeviceOnLine(wireless.path.constData()), 1);
    QCOMPARE(command("sleep 1"), QByteArray("ok"));
    QCOMPARE(UsbFinderC_GetDeviceOnLine(wireless.path.constData()), 0);
    // "battery <mouse> <level> <charging>" changes what list reports for mouse 0.
    QCOMPARE(command("battery 0 12 1"), QByteArray("ok"));
    QVERIFY(command("list").contains("battery=12 charging=1"));

    // A pairing script: the receiver stays silent.
    QCOMPARE(command("pairing 3 silent"), QByteArray("ok"));
    DataRecorder recorder;
    UsbServerC_Start(wireless.path.constData(), wireless.path.constData(), DataRecorder::callback());
    // While the script is silent, entering pairing succeeds but the status read gives 0; after
    // "pairing 0 ok" it gives 1.
    QCOMPARE(UsbServer_EnterDonglePairOnlyCid(Cid), 1);
    QCOMPARE(UsbServer_ReadDonglePairStatus(), 0);
    QCOMPARE(command("pairing 0 ok"), QByteArray("ok"));
    QCOMPARE(UsbServer_ReadDonglePairStatus(), 1);
    // A script holds until the next one, as the firmware script does: both later pairings fail.
    QCOMPARE(command("pairing 0 fail"), QByteArray("ok"));
    QVERIFY(deliver());
    // Cleared so that only the answers of the two following pairings are compared.
    recorder.clear();
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(UsbServer_EnterDonglePairOnlyCid(Cid), 1);
        QCOMPARE(UsbServer_ReadDonglePairStatus(), 1);
    }
    QVERIFY(deliver());
    QStringList results;
    for (const Answer& a : recorder.answers())
        results << QString::fromLatin1(a.data.toHex());
    // Each of the two failed pairings yields a single answer byte 02.
    QCOMPARE(results, (QStringList{QStringLiteral("02"), QStringLiteral("02")}));
    // An unknown outcome word and a missing count are both rejected with a "pairing" error.
    QVERIFY(command("pairing 2 maybe").startsWith("error: pairing"));
    QVERIFY(command("pairing ok").startsWith("error: pairing"));

    // The next firmware update's script: two reports, then no final report.
    QCOMPARE(command("firmware 2 0 silent"), QByteArray("ok"));
    {
        FirmwareRecorder firmware;
        const QByteArray image = makeFirmware(0x0200, 210, Cid, 1);
        UsbUpgrade_Start(reinterpret_cast<const uint8_t*>(image.constData()), uint32_t(image.size()),
                         FirmwareRecorder::callback(), 10000);
        QVERIFY(deliver());
        // The two reports arrive, and no final report ever comes.
        QCOMPARE(firmware.reports().size(), 2);
        QCOMPARE(firmware.finalReports(), 0);
    }
    // A failure that stops partway: the reports up to its percentage, then the failure.
    QCOMPARE(command("firmware 4 0 fail 50"), QByteArray("ok"));
    {
        FirmwareRecorder firmware;
        const QByteArray image = makeFirmware(0x0200, 210, Cid, 1);
        UsbUpgrade_Start(reinterpret_cast<const uint8_t*>(image.constData()), uint32_t(image.size()),
                         FirmwareRecorder::callback(), 10000);
        QVERIFY(firmware.waitForFinal());
        QCOMPARE(firmware.reports(), QList<QByteArray>({QByteArray("\x07\x01\x19", 3), QByteArray("\x07\x01\x32", 3),
                                                        QByteArray("\x07\x02\x00", 3)}));
    }
    // A percentage is accepted only after "fail", only up to 100, and only as a number.
    for (const char* bad : {"firmware 4 0 ok 50", "firmware 4 0 fail 101", "firmware 4 0 fail half"})
        QVERIFY2(command(bad).startsWith("error: firmware"), bad);
    // "fail" without a percentage is accepted.
    QCOMPARE(command("firmware 1 0 fail"), QByteArray("ok"));
    QVERIFY(command("firmware 1 0 maybe").startsWith("error: firmware"));
    QVERIFY(command("firmware 1 ok").startsWith("error: firmware"));
    // A negative count is rejected.
    QVERIFY(command("firmware -1 0 ok").startsWith("error: firmware"));

    // Index 7 does not exist, so the reply is an error and the status is -1.
    QCOMPARE(command("wake 7", &result), QByteArray("error: no such device"));
    QCOMPARE(result, -1);
    // An unknown command gets a reply that begins by listing the commands.
    QVERIFY(command("dance").startsWith("error: commands are"));
    QVERIFY(command("plug").startsWith("error:"));
    // "defaults" replaces this test's devices with the built-in set, which has one 4 kHz receiver
    // and one cable.
    QCOMPARE(command("defaults"), QByteArray("ok"));
    QCOMPARE(findAll(Receiver4kPid).size(), 1);
    QCOMPARE(findAll(CablePid).size(), 1);
}

void TestHidUsbControl::callLogRecordsArgumentsAndResetClearsAll()
{
    const Device d = addReceiverMouse(2, 1);
    // Cleared after the device was added, so the log holds only the four calls below, in call
    // order.
    HidSim_ClearCallLog();
    UsbServerC_Start(d.path.constData(), d.path.constData(), DataRecorder::callback());
    UsbServer_SetPCDriverStatus(1);
    UsbServer_SetCurrentConfig(3);
    UsbFinderC_SetLongRangeMode(d.path.constData(), 1);
    // Each entry is the function's name followed by its arguments, with paths written out in full.
    const QStringList log = callLog();
    QCOMPARE(log, QStringList({"UsbServerC_Start(sim:usb:3554:f503:0000, sim:usb:3554:f503:0000)",
                               "UsbServer_SetPCDriverStatus(1)", "UsbServer_SetCurrentConfig(3)",
                               "UsbFinderC_SetLongRangeMode(sim:usb:3554:f503:0000, 1)"}));
    QCOMPARE(HidSim_PCDriverStatus(), 1);
    char small[8];
    // Entry 0 is longer than the 8-byte buffer, so it returns -1 instead of a cut-off text.
    QCOMPARE(HidSim_CallLogEntry(0, small, sizeof small), -1);  // does not fit
    // Only entries 0 to 3 exist, so index 4 gives -1.
    QCOMPARE(HidSim_CallLogEntry(4, small, sizeof small), -1);

    // Reset clears the log and the driver status and removes all devices and the server link.
    HidSim_Reset();
    QCOMPARE(HidSim_CallLogCount(), 0);
    QCOMPARE(HidSim_PCDriverStatus(), 0);
    // The mouse no longer exists, so its write count is -1.
    QCOMPARE(HidSim_WriteCount(d.mouse), -1);
    QCOMPARE(UsbFinderC_GetDeviceOnLine(d.path.constData()), 0);
    QCOMPARE(UsbServer_ReadBatteryLevel(), 0);  // the link went with the devices
}

void TestHidUsbControl::socketPlace_data()
{
    // Each row gives the runtime folder's state and whether the socket is expected inside it.
    QTest::addColumn<QString>("runtimeMode");  // "private", "open" or "unset"
    QTest::addColumn<bool>("inRuntime");
    QTest::newRow("private runtime folder") << "private" << true;
    QTest::newRow("runtime folder open to others") << "open" << false;
    QTest::newRow("no runtime folder") << "unset" << false;
}

// The socket's name follows the per-user folder of the home; its folder is the runtime folder
// only when that is private, else a folder of this user's own under /tmp.
void TestHidUsbControl::socketPlace()
{
    QFETCH(QString, runtimeMode);
    QFETCH(bool, inRuntime);
    const QString runtime = m_env->home() + "/runtime";
    QDir().mkpath(runtime);
    // 0700 keeps the folder private; "open" adds read and execute for others.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (runtimeMode == "open")
        permissions |= QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(runtime, permissions);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without KAVRO_SIM_SOCKET the tool works out the default place itself.
    environment.remove(QStringLiteral("KAVRO_SIM_SOCKET"));
    environment.insert(QStringLiteral("HOME"), m_env->home());
    if (runtimeMode == "unset")
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Otherwise the expected folder is /tmp/kavro-sim- followed by the effective user id.
    const QString folder = inRuntime ? runtime : QStringLiteral("/tmp/kavro-sim-%1").arg(::geteuid());
    // simctl prints its socket path on standard error together with the help text.
    const ToolRun help = simctl({QStringLiteral("--help")}, environment);
    QVERIFY2(help.err.contains((folder + "/kavro-sim-").toLocal8Bit()), help.err.constData());
    QVERIFY(help.err.contains(".sock"));
    environment.insert(QStringLiteral("HOME"), m_env->programDir());
    // The 27 bytes from "kavro-sim-" on include the part of the name that follows the home, so
    // with another HOME they must not appear again.
    QVERIFY(!simctl({QStringLiteral("--help")}, environment).err.contains(help.err.mid(help.err.indexOf("kavro-sim-"), 27)));
}

void TestHidUsbControl::socketOnlyInAPrivateFolderOfOurs_data()
{
    // The folder's mode, whether it is handed to another user, whether it is a link, and the text
    // both refusals must contain.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("open to everyone") << 0777 << false << false << QByteArray("open to other users");
    // Group execute alone is enough to count as open.
    QTest::newRow("group may enter") << 0710 << false << false << QByteArray("open to other users");
    QTest::newRow("another user's") << 0700 << true << false << QByteArray("belongs to another user");
    // A link to a folder that is itself private is still refused.
    QTest::newRow("a link to our private folder") << 0700 << false << true << QByteArray("is not a folder");
}

// Another user's or a shared folder may hold an impostor that listens first: the program
// does not listen there, and simctl does not talk to it.
void TestHidUsbControl::socketOnlyInAPrivateFolderOfOurs()
{
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(bool, link);
    QFETCH(QByteArray, reason);
    // Handing a folder to another user needs root, so this row is skipped otherwise.
    if (foreign && ::geteuid() != 0)
        QSKIP("only root can hand a folder to another user");
    const QString folder = m_env->home() + "/shared";
    // With a link, shared is a symbolic link to the private folder.
    const QString real = link ? m_env->home() + "/private" : folder;
    QVERIFY(QDir().mkpath(real));
    if (link)
        QVERIFY(QFile::link(real, folder));
    QCOMPARE(::chmod(real.toLocal8Bit().constData(), mode_t(mode)), 0);
    m_socket = folder + "/sim.sock";
    qputenv("KAVRO_SIM_SOCKET", m_socket.toLocal8Bit());
    // The impostor listens at the socket path before the server is asked to start.
    const int impostor = listenAt(m_socket);
    QVERIFY(impostor >= 0);
    if (foreign)
        QCOMPARE(::chown(real.toLocal8Bit().constData(), 65534, 65534), 0);

    char why[512] = {0};
    // The server refuses to listen, and why explains the reason.
    QCOMPARE(HidSim_ControlServer(1, why, sizeof why), -1);
    QVERIFY2(QByteArray(why).contains(reason), why);
    // No control thread was started.
    QVERIFY(serverTask().isEmpty());
    const ToolRun run = simctl({QStringLiteral("list")}, toolEnvironment());
    // simctl exits with 1, names the reason on standard error and prints nothing on standard
    // output.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("not connecting") && run.err.contains(reason), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // No client, neither the server nor simctl, connected to the impostor.
    QVERIFY(!hasWaitingClient(impostor));
    ::close(impostor);
}

// At our socket's path: a stale socket of a crashed program is taken over, but never anything
// else, and never a socket that a running program serves.
void TestHidUsbControl::socketTakenOverOnlyFromACrashedProgram()
{
    // Gives the later list a cable 0 to show.
    addCableMouse(1);
    // Puts a regular file at the socket path. The server refuses it and leaves it in place, as the
    // isFile check shows.
    QVERIFY(QFile(m_socket).open(QIODevice::WriteOnly));
    QCOMPARE(HidSim_ControlServer(1, nullptr, 0), -1);
    QVERIFY(QFileInfo(m_socket).isFile());
    QVERIFY(QFile::remove(m_socket));

    const int running = listenAt(m_socket);
    QVERIFY(running >= 0);
    // A socket that a running program still listens on is refused. The connect then reaches that
    // listener, so it was left untouched.
    QCOMPARE(HidSim_ControlServer(1, nullptr, 0), -1);
    QVERIFY(connectTo(m_socket) >= 0);
    QVERIFY(hasWaitingClient(running));
    ::close(running);  // crashed: its socket file stays behind

    char why[512] = {0};
    // The socket file has no listener now, so the server takes the path over and starts.
    QCOMPARE(HidSim_ControlServer(1, why, sizeof why), 0);
    // Commands and replies on the socket each end with a newline.
    QCOMPARE(ask(m_socket, "unplug 0\n"), QByteArray("ok\n"));
    const ToolRun run = simctl({QStringLiteral("list")}, toolEnvironment());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("cable 0 sim:usb:3554:f500:0000") && run.out.contains("unplugged"), run.out.constData());
    // The new socket has no read or write bits for the group or for others.
    QCOMPARE(QFileInfo(m_socket).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // Stopping the server removes its socket file.
    HidSim_ControlServer(0, nullptr, 0);
    QVERIFY(!QFileInfo::exists(m_socket));
}

// Clients that connect and say nothing, or only half a line, hold up nobody: a command gets
// its reply at once, however many of them wait (more than are served at a time, too).
void TestHidUsbControl::idleClientsDoNotDelayACommand()
{
    addCableMouse(1);
    QCOMPARE(HidSim_ControlServer(1, nullptr, 0), 0);
    std::vector<int> idle;
    // 80 silent clients; every tenth one also sends the half line "li" without a newline.
    for (int i = 0; i < 80; ++i) {
        const int fd = connectTo(m_socket);
        QVERIFY(fd >= 0);
        if (i % 10 == 0)
            QCOMPARE(::write(fd, "li", 2), ssize_t(2));
        idle.push_back(fd);
    }
    QElapsedTimer clock;
    clock.start();
    // Both commands must be answered within 500 ms in total, despite the waiting clients.
    QCOMPARE(ask(m_socket, "unplug 0\n"), QByteArray("ok\n"));
    // The list reply shows one line per mouse and one per device, with the cable now unplugged and
    // offline.
    QCOMPARE(ask(m_socket, "list\n"), QByteArray("mouse 0 cid=0x0A mid=1 version=0x0100 battery=80 charging=0 awake\n"
                                               "cable 0 sim:usb:3554:f500:0000 vid=0x3554 pid=0xF500 kind=2 mouse=0 unplugged offline\n"));
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    // The idle ones are let go after their second.
    pollfd p{idle.back(), POLLIN, 0};
    QCOMPARE(::poll(&p, 1, 5000), 1);
    char byte = 0;
    // A read of 0 bytes means the server closed this client's connection.
    QCOMPARE(::read(idle.back(), &byte, 1), ssize_t(0));
    for (int fd : idle)
        ::close(fd);
}

// With nothing to serve the socket's thread sleeps until a client or the stop comes: no
// wake-ups, and a stop returns at once, even while a client is still connected.
void TestHidUsbControl::idleServerNeverWakesAndStopsAtOnce()
{
    QCOMPARE(HidSim_ControlServer(1, nullptr, 0), 0);
    // A first command makes sure the thread has run before it is looked up.
    QCOMPARE(ask(m_socket, "list\n"), QByteArray("no devices\n"));
    const QString task = serverTask();
    QVERIFY(!task.isEmpty());
    // Waits until the thread has gone to sleep before counting.
    QTRY_VERIFY_WITH_TIMEOUT(taskSleeps(task), 5000);
    const qint64 before = contextSwitches(task);
    std::this_thread::sleep_for(std::chrono::milliseconds(450));  // two wake-ups of a 200 ms poll
    // An unchanged count means the thread did not wake once in 450 ms.
    QCOMPARE(contextSwitches(task), before);
    QVERIFY(taskSleeps(task));

    // A connected client that sends nothing while the stop is requested.
    const int waiting = connectTo(m_socket);
    QVERIFY(waiting >= 0);
    QElapsedTimer clock;
    clock.start();
    // The stop returns 0 even though a client is still connected.
    QCOMPARE(HidSim_ControlServer(0, nullptr, 0), 0);
    // A stop that waited for the client would take its whole deadline (a second); a busy
    // machine may hold a stop that does not for a while.
    QVERIFY2(clock.elapsed() < 600, qPrintable(QString::number(clock.elapsed())));
    // The thread is gone and the socket file is removed.
    QVERIFY(serverTask().isEmpty());
    QVERIFY(!QFileInfo::exists(m_socket));
    ::close(waiting);
}

// With every file descriptor taken the server cannot accept a waiting client: it waits without
// spinning on the listening socket, and serves the client once descriptors are free again.
void TestHidUsbControl::noDescriptorLeftIsWaitedOutWithoutSpinning()
{
    QCOMPARE(HidSim_ControlServer(1, nullptr, 0), 0);
    const QString task = serverTask();
    QVERIFY(!task.isEmpty());
    // Opened before: with no descriptor left the file could not be opened.
    const int schedstat = ::open((task + "/schedstat").toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(schedstat >= 0);
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // dup returns the lowest free descriptor and is closed again at once, only to learn that
    // number.
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit low = old;
    // With lowest free at 7, the limit becomes 39, so descriptors 0 to 38 are allowed.
    low.rlim_cur = rlim_t(lowestFree + 32);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    // Opens sockets until socket() fails, which takes every descriptor still allowed.
    for (int fd; (fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) >= 0;)
        fillers.push_back(fd);
    ::close(fillers.back());  // one for the client; none for the server to accept it with
    fillers.pop_back();
    // The connect uses the freed descriptor, and the server has none left to accept with.
    const int client = connectTo(m_socket);
    // CPU time the server thread spends while the client waits 300 ms.
    const qint64 before = cpuNs(schedstat);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const qint64 spentNs = cpuNs(schedstat) - before;
    // Descriptors and the limit are restored before any check, since a failing QVERIFY returns at
    // once and would leave the process without descriptors.
    for (int fd : fillers)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    ::close(schedstat);
    QVERIFY(client >= 0);
    // 30000000 ns is 30 ms, a tenth of the 300 ms waited.
    QVERIFY2(spentNs < 30000000, qPrintable(QString::number(spentNs)));
    // With descriptors free again, the server accepts the waiting client and answers it.
    QCOMPARE(askOn(client, "list\n"), QByteArray("no devices\n"));
}

// Generates main(), which runs every private slot as a test, with init before and cleanup after
// each one.
QTEST_MAIN(TestHidUsbControl)
#include "tst_hidusb_control.moc"
