// The lock files beside the settings stores, on the real program run as a child process of
// this test on the update scenario's mouse (scripts/scenarios/firmware-update.txt): a lock that
// no live process holds, whatever it holds, is gone at the start and no write waits for it (a
// half-written one froze the window for half a minute at the first tile click); one that a
// live process holds is kept; a link to nothing goes, not what it names; a folder is told and
// the program goes on, writing what waited once it is gone. The tray menu's exit right after a
// library callback handed a write to the GUI thread does that write first; a quit signal ends
// the program whatever a write waits for, with a status that tells it was cut short.
#include "common/AppPaths.h"
#include "common/Registry.h"
#include "device/CurrentDevice.h"
#include "device/DataCallback.h"
#include "dialogs/UserFolderFail.h"
#include "pages/settings/FormSetting.h"
#include "shell/DialogChange.h"
#include "shell/DialogMain.h"
#include "support/ChildProcess.h"
#include "support/ProgramDriver.h"
#include "support/StoreLocks.h"
#include "support/TestEnv.h"
#include "support/WindowClick.h"

#include "HIDUsbControl.h"

#include "app/QuitSignals.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <memory>

#include <unistd.h>

using namespace storelocks;

namespace {

const QString Scenario = QStringLiteral(KAVRO_SOURCE_DIR "/scripts/scenarios/firmware-update.txt");
// What the scenario's mouse (CID 10, MID 6, v1.6) leaves in the registry stand-in.
const QByteArray SavedVersion = "MouseVer106=v1.6";

QString versionStore()
{
    return Registry::settingsFile(QString::fromLatin1(MouseVersionRegistryKey));
}

bool childMode = false;

// In the child: a start notice is said ("NOTICE <class>: <its text>") and closed, as a user
// would close it.
void closeStartNotices()
{
    if (!childMode)
        return;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [] {
        auto* notice = qobject_cast<UserFolderFail*>(QApplication::activeModalWidget());
        if (!notice)
            return;
        sayLine(QByteArray("NOTICE UserFolderFail: ") + notice->findChild<QLabel*>(QStringLiteral("label"))->text().toUtf8());
        notice->close();
    });
    poll->start(50);
}
Q_COREAPP_STARTUP_FUNCTION(closeStartNotices)

// Drives the program as a user would and says what it reached.
//   "version": "LOCK left" or "LOCK gone" for the store's lock once the tiles show, then clicks
//              the first tile; "VERSION SHOWN" once the settings page shows the mouse's
//              version, "SAVED" once it is in the store's file on the disk (looked at for up to
//              30 s, else "NOT SAVED"), then "GAP <ms>": the longest the window answered nothing
//              from the click on.
//   "tiles":   "TILES" once the tiles show.
//   "exit-after-handover": clicks the first tile; at the first event after the data callback
//              handed the mouse's version to the GUI thread (at the latest the handed-over
//              write's own call), says "EXIT" and takes the tray menu's exit.
//   "hung-write": once the tiles show, says "WRITING" and writes the store as the settings
//              layer does, past the program's own look at the lock: with a folder there, that
//              write waits for ever.
//   "hung-write-in-quit": once the tiles show, raises SIGTERM and makes the same write inside
//              the quit's wait.
class Driver : public ProgramDriver {
public:
    using ProgramDriver::ProgramDriver;

private:
    bool step() override
    {
        const qint64 sinceLast = m_sinceLast.isValid() ? m_sinceLast.restart() : (m_sinceLast.start(), 0);
        if (m_clicked)
            m_longestGap = std::max(m_longestGap, sinceLast);
        auto* tile = m_top->findChild<QToolButton*>(QStringLiteral("btn0"));
        if (m_stage == 0) {
            if (!shownOnScreen(tile))
                return false;
            if (m_mode == "tiles") {
                sayLine("TILES");
                return true;
            }
            if (m_mode == "hung-write") {
                hungWrite();
                return true;
            }
            if (m_mode == "hung-write-in-quit") {
                qApp->installEventFilter(new WriteInTheQuit(m_top));
                ::raise(SIGTERM);
                return true;
            }
            if (m_mode == "version") {
                const QString lock = versionStore() + QStringLiteral(".lock");
                sayLine(entryExists(lock) ? "LOCK left" : "LOCK gone");
            }
            if (m_mode == "exit-after-handover")
                qApp->installEventFilter(new ExitAfterHandOver(m_top));
            postClickInWindow(tile);
            m_clicked = true;
            m_clock.start();
            ++m_stage;
            return false;
        }
        if (m_mode != "version")
            return false;
        auto* page = m_top->findChild<FormSetting*>();
        if (m_stage == 1) {
            if (!frameLoaded() || page->findChild<QLabel*>(QStringLiteral("label_7"))->text().isEmpty())
                return false;
            sayLine("VERSION SHOWN");
            ++m_stage;
        }
        const bool saved = fileBytes(versionStore()).contains(SavedVersion);
        if (!saved && m_clock.elapsed() < 30000)
            return false;
        sayLine(saved ? "SAVED" : "NOT SAVED");
        sayLine("GAP " + QByteArray::number(m_longestGap));
        return true;
    }

    static void hungWrite()
    {
        sayLine("WRITING");
        QSettings raw(versionStore(), QSettings::NativeFormat);
        raw.setValue(QStringLiteral("Hung"), 1);
        raw.sync();
        sayLine("WRITTEN");
    }

    // The write once the quit's loop runs (its wait), which the window's close begins.
    class WriteInTheQuit : public QObject {
    public:
        explicit WriteInTheQuit(QWidget* top)
            : QObject(top)
            , m_top(top)
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == m_top && event->type() == QEvent::Close && !m_done) {
                m_done = true;
                QTimer::singleShot(0, qApp, &hungWrite);
            }
            return false;
        }

    private:
        QWidget* m_top;
        bool m_done = false;
    };

    // Takes the tray menu's exit at the first event after the mouse's version was handed over
    // and before it was written.
    class ExitAfterHandOver : public QObject {
    public:
        explicit ExitAfterHandOver(DialogMain* top)
            : QObject(top)
            , m_top(top)
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The version is handed over just before the record takes it: once the version was
            // asked, a call queued to the application may be the handed-over write, whose record
            // comes a moment later (or another, such as the cache's, while the data thread waits
            // for this one: then the wait is given up).
            bool handedOver = !CurrentDeviceRecord().mouseVersion.isEmpty();
            if (!handedOver && event->type() == QEvent::MetaCall && watched == qApp && versionAsked()) {
                QElapsedTimer clock;
                clock.start();
                while (!handedOver && clock.elapsed() < 1000) {
                    QThread::msleep(1);
                    handedOver = !CurrentDeviceRecord().mouseVersion.isEmpty();
                }
            }
            if (!handedOver)
                return false;
            sayLine(fileBytes(versionStore()).contains(SavedVersion) ? "LATE" : "EXIT");
            QMetaObject::invokeMethod(m_top, "slotActionExitApp", Qt::DirectConnection);
            return false;
        }

    private:
        static bool versionAsked()
        {
            for (int i = 0; i < HidSim_CallLogCount(); ++i) {
                char entry[256] = {};
                if (HidSim_CallLogEntry(i, entry, sizeof entry) == 0 && std::strncmp(entry, "UsbServer_ReadVersion", 21) == 0)
                    return true;
            }
            return false;
        }

        DialogMain* m_top;
    };

    QElapsedTimer m_sinceLast;
    QElapsedTimer m_clock;
    qint64 m_longestGap = 0;
    bool m_clicked = false;
};

// Whether the process has a handler of its own for `number` (its status's SigCgt mask).
bool catchesSignal(pid_t pid, int number)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (number - 1)) & 1;
    }
    return false;
}

struct Run {
    QByteArray out;
    QByteArray err;
    int status = -1;
    bool normalExit = false;
};

}  // namespace

class StoreLocksTest : public QObject {
    Q_OBJECT

private slots:
    void lockAtTheStart_data();
    void lockAtTheStart();
    void installerLanguageWithHalfWrittenLocks();
    void exitRightAfterAHandedOverWrite();
    void quitSignalWhileAWriteWaits_data();
    void quitSignalWhileAWriteWaits();
    void secondQuitSignalEndsAHungQuitAtOnce();

private:
    // Starts the program as a child in `mode` on the update scenario.
    static void start(QProcess& child, const TestEnv& env, const QByteArray& mode,
                      const QProcessEnvironment& extra = QProcessEnvironment());
    // Starts the program in `mode` ("hung-write" unless given) with a folder where the version
    // store's lock goes, and gives it a moment in its write, which then waits for ever.
    static void startHungWrite(QProcess& child, const TestEnv& env, QByteArray* out, const QByteArray& mode = "hung-write");
    // Sends SIGTERM (as a logout does) and waits for the end.
    static Run finish(QProcess& child, QByteArray out, bool signal = true);
};

void StoreLocksTest::start(QProcess& child, const TestEnv& env, const QByteArray& mode, const QProcessEnvironment& extra)
{
    QProcessEnvironment environment = childEnvironment(env.home(), Scenario);
    for (const QString& name : extra.keys())
        environment.insert(name, extra.value(name));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--child", QString::fromLatin1(mode)});
}

void StoreLocksTest::startHungWrite(QProcess& child, const TestEnv& env, QByteArray* out, const QByteArray& mode)
{
    QVERIFY(QDir().mkpath(versionStore() + QStringLiteral(".lock")));
    start(child, env, mode);
    QVERIFY2(waitForLine(child, "WRITING", out, 60000), out->constData());
    QTest::qWait(500);
}

Run StoreLocksTest::finish(QProcess& child, QByteArray out, bool signal)
{
    if (signal && child.state() == QProcess::Running)
        ::kill(pid_t(child.processId()), SIGTERM);
    if (!child.waitForFinished(30000))
        child.kill();
    child.waitForFinished(5000);
    Run run;
    run.out = out + child.readAllStandardOutput();
    run.err = child.readAllStandardError();
    run.normalExit = child.exitStatus() == QProcess::NormalExit;
    run.status = child.exitCode();
    return run;
}

void StoreLocksTest::lockAtTheStart_data()
{
    QTest::addColumn<QString>("lock");  // "empty", "half", "own pid", "garbage", "link", "held", "folder"
    QTest::addColumn<bool>("kept");     // still there when the tiles show
    // Left by a copy killed while it wrote the lock: Qt took it for held for half a minute.
    QTest::newRow("half written by a kill") << "half" << false;
    QTest::newRow("empty") << "empty" << false;
    QTest::newRow("garbage") << "garbage" << false;
    // Pid reuse (a container where the program always gets the same pid).
    QTest::newRow("naming the program's own pid") << "own pid" << false;
    // Qt could neither take nor remove it: the program hung for good.
    QTest::newRow("a link to nothing") << "link" << false;
    QTest::newRow("held by a live process") << "held" << true;
    QTest::newRow("a folder") << "folder" << true;
}

// The first tile click keeps the mouse's version at once, without the window ever answering
// nothing for long; what no write could take is told once and the version written once it is
// gone; the quit ends with status 0.
void StoreLocksTest::lockAtTheStart()
{
    QFETCH(QString, lock);
    QFETCH(bool, kept);
    TestEnv env;
    const QString lockPath = versionStore() + QStringLiteral(".lock");
    const QString target = env.home() + QStringLiteral("/elsewhere/their.lock");
    QVERIFY(QDir().mkpath(QFileInfo(lockPath).absolutePath()));
    QProcessEnvironment extra;
    std::unique_ptr<QLockFile> held;
    if (lock == "half")
        QVERIFY(writeLeftLock(lockPath, halfWrittenLock(endedPid())));
    else if (lock == "empty")
        QVERIFY(writeLeftLock(lockPath, QByteArray()));
    else if (lock == "garbage")
        QVERIFY(writeLeftLock(lockPath, QByteArray("\x01\xfe\n\n\nnot a lock", 15)));
    else if (lock == "own pid")
        extra.insert(QStringLiteral("KAVRO_TEST_OWN_PID_LOCK"), lockPath);
    else if (lock == "link")
        QVERIFY(QFile::link(target, lockPath));
    else if (lock == "folder")
        QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
    if (lock == "held") {
        held = std::make_unique<QLockFile>(lockPath);
        QVERIFY(held->tryLock(0));
    }

    QProcess child;
    start(child, env, "version", extra);
    QByteArray out;
    QVERIFY2(waitForLine(child, "VERSION SHOWN", &out, 60000), out.constData());
    QVERIFY2(out.contains(kept ? "LOCK left\n" : "LOCK gone\n"), out.constData());
    // What stands in the way goes by itself or is taken away now, while the program runs.
    held.reset();
    if (lock == "folder")
        QVERIFY(QDir(lockPath).removeRecursively());
    QVERIFY2(waitForLine(child, "GAP ", &out, 60000), out.constData());
    const Run run = finish(child, out);
    QVERIFY2(run.out.contains("SAVED\n") && !run.out.contains("NOT SAVED"), (run.out + run.err).constData());
    const int gapAt = run.out.indexOf("GAP ");
    const int gap = run.out.mid(gapAt + 4, run.out.indexOf('\n', gapAt) - gapAt - 4).toInt();
    // Qt waits half a minute for a lock it takes for held; the busy dialog's load takes a few
    // seconds and answers all along.
    QVERIFY2(gap < 10000, qPrintable(QStringLiteral("the window answered nothing for %1 ms").arg(gap)));
    QVERIFY2(run.normalExit && run.status == 0 && run.out.endsWith("ENDED 0\n"), (run.out + run.err).constData());
    QVERIFY2(fileBytes(versionStore()).contains(SavedVersion), fileBytes(versionStore()).constData());

    // Told: once, and only where something was in the way.
    const QByteArray name = QFile::encodeName(lockPath);
    QCOMPARE(run.err.count(name + ": a folder"), lock == "folder" ? 1 : 0);
    QCOMPARE(run.err.count(name + ": a link to nothing"), lock == "link" ? 1 : 0);
    // The notice names the lock's path (with room to wrap after each separator), what to do and
    // what is true: only that store's settings wait.
    const QByteArray notice = "NOTICE UserFolderFail: Some settings of this program cannot be written for now";
    QVERIFY2(run.out.count(notice) == (lock == "folder" ? 1 : 0), run.out.constData());
    if (lock == "folder") {
        const QByteArray said = run.out.mid(run.out.indexOf(notice)).replace("\u200b", "");
        QVERIFY2(said.contains("(most likely a folder of that name):\n" + name + "\nRemove what is named above. Until then, changes to the "
                               "settings in the file of that name without \u201c.lock\u201d are kept while the program runs"),
                 said.constData());
    }
    QVERIFY2(!run.err.contains("are lost"), run.err.constData());
    if (lock == "link")
        QVERIFY2(!entryExists(target), "what the link named was made");
    QVERIFY2(!entryExists(lockPath), "the lock is still there after the quit");
}

// With the installer's language to take over at the start (a write of Macro.ini and a removal
// from the installer's registry file) and half-written locks beside both, the window came
// after half a minute; now at once, and both writes are made.
void StoreLocksTest::installerLanguageWithHalfWrittenLocks()
{
    TestEnv env;
    const QString installer = Registry::settingsFile(DialogMain::installerRegistryPath());
    const QString macro = env.userDir() + QStringLiteral("/Macro.ini");
    Registry::setValue(DialogMain::installerRegistryPath(), QStringLiteral("LanguageIndex"), 5);
    QVERIFY(fileBytes(installer).contains("LanguageIndex=5"));
    QVERIFY(writeLeftLock(installer + QStringLiteral(".lock"), halfWrittenLock(endedPid())));
    QVERIFY(writeLeftLock(macro + QStringLiteral(".lock"), halfWrittenLock(endedPid())));

    QElapsedTimer clock;
    clock.start();
    QProcess child;
    start(child, env, "tiles");
    QByteArray out;
    QVERIFY2(waitForLine(child, "TILES", &out, 60000), out.constData());
    const qint64 shown = clock.elapsed();
    const Run run = finish(child, out);
    QVERIFY2(shown < 15000, qPrintable(QStringLiteral("the tiles showed after %1 ms").arg(shown)));
    QVERIFY2(run.normalExit && run.status == 0, (run.out + run.err).constData());
    QVERIFY2(fileBytes(macro).contains("Language=5"), fileBytes(macro).constData());
    QVERIFY2(!fileBytes(installer).contains("LanguageIndex"), fileBytes(installer).constData());
    QVERIFY2(!entryExists(installer + QStringLiteral(".lock")), "the installer registry's lock is still there");
    QVERIFY2(!entryExists(macro + QStringLiteral(".lock")), "Macro.ini's lock is still there");
}

// The tray menu's exit ends the process at once, but first does the write that the data
// callback handed to the GUI thread a moment before (the mouse's version).
void StoreLocksTest::exitRightAfterAHandedOverWrite()
{
    TestEnv env;
    QProcess child;
    start(child, env, "exit-after-handover");
    QByteArray out;
    const bool exited = waitForLine(child, "EXIT", &out, 60000) || out.contains("LATE");
    const Run run = finish(child, out, false);
    QVERIFY2(exited && run.out.contains("EXIT\n"), (run.out + run.err).constData());
    QVERIFY2(run.normalExit && run.status == 0 && !run.out.contains("ENDED"), (run.out + run.err).constData());
    QVERIFY2(fileBytes(versionStore()).contains(SavedVersion), fileBytes(versionStore()).constData());
}

// A write that waits for ever for a lock (here past the program's own look at it, as one
// caught between that look and the write would), before the quit or inside its wait: a quit
// signal still ends the program within the quit's time, with one line naming what it waited for
// and the step it cut, and a status that is no success.
void StoreLocksTest::quitSignalWhileAWriteWaits_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("step");  // the line's words on the step it cut
    QTest::newRow("before the quit") << QByteArray("hung-write") << QByteArray(", the window never having taken it up");
    QTest::newRow("inside the quit's wait") << QByteArray("hung-write-in-quit")
                                            << QByteArray(", held in the quit's wait for what was queued");
}

void StoreLocksTest::quitSignalWhileAWriteWaits()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, step);
    TestEnv env;
    QProcess child;
    QByteArray out;
    startHungWrite(child, env, &out, mode);
    if (QTest::currentTestFailed())
        return;
    QElapsedTimer clock;
    clock.start();
    // The child raised its own in the other case.
    if (mode == "hung-write")
        ::kill(pid_t(child.processId()), SIGTERM);
    const int endWaitMs = QuitSignals::GraceMs + 10000;
    const bool ended = child.waitForFinished(endWaitMs);
    const qint64 endedAfter = clock.elapsed();
    const Run run = finish(child, out, false);
    QVERIFY2(ended, qPrintable(QStringLiteral("the program had not ended %1 ms after SIGTERM; it said: %2")
                                   .arg(endWaitMs)
                                   .arg(QString::fromUtf8(run.out + run.err))));
    const int cutShort = QuitSignals::cutShortStatus(SIGTERM);
    QVERIFY2(run.normalExit && run.status == cutShort,
             qPrintable(QStringLiteral("status %1, not %2: %3").arg(run.status).arg(cutShort).arg(QString::fromUtf8(run.err))));
    QVERIFY2(!run.out.contains("WRITTEN"), run.out.constData());
    const QByteArray line = "the quit that SIGTERM asked for had not ended " + QByteArray::number(QuitSignals::GraceMs / 1000)
        + " s later" + step + ": the program ends now, with status " + QByteArray::number(cutShort) + "\n";
    QVERIFY2(run.err.count(line) == 1, run.err.constData());
    if (mode == "hung-write")
        QVERIFY2(endedAfter >= QuitSignals::GraceMs - 1000, qPrintable(QString::number(endedAfter)));
}

// A second quit signal (a user who presses Ctrl+C again) does not wait for the watcher: the
// system ends the program at once, by that signal.
void StoreLocksTest::secondQuitSignalEndsAHungQuitAtOnce()
{
    TestEnv env;
    QProcess child;
    QByteArray out;
    startHungWrite(child, env, &out);
    if (QTest::currentTestFailed())
        return;
    const pid_t pid = pid_t(child.processId());
    ::kill(pid, SIGINT);
    // The first quit has begun once its handler has put the default handling back (a second
    // signal before that would only be merged into the first).
    QTRY_VERIFY_WITH_TIMEOUT(!catchesSignal(pid, SIGINT), 10000);
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(child.processId()), SIGINT);
    const bool ended = child.waitForFinished(QuitSignals::GraceMs + 10000);
    const qint64 endedAfter = clock.elapsed();
    const Run run = finish(child, out, false);
    QVERIFY2(ended, "the program had not ended after the second SIGINT");
    QVERIFY2(!run.normalExit, qPrintable(QStringLiteral("ended by itself with status %1: %2")
                                             .arg(run.status)
                                             .arg(QString::fromUtf8(run.err))));
    QVERIFY2(endedAfter < QuitSignals::GraceMs / 2,
             qPrintable(QStringLiteral("ended %1 ms after the second signal").arg(endedAfter)));
    QVERIFY2(!run.err.contains("the quit that"), run.err.constData());
}

int main(int argc, char* argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        childMode = true;
        // A lock naming this very process, as one whose pid the program now has.
        const QString ownPidLock = qEnvironmentVariable("KAVRO_TEST_OWN_PID_LOCK");
        if (!ownPidLock.isEmpty() && !writeLeftLock(ownPidLock, fullLock(::getpid(), QFileInfo(argv[0]).fileName().toUtf8())))
            return 3;
        return runDrivenProgram(argc, argv, [](DialogMain* top, const QByteArray& mode) { new Driver(top, mode); });
    }
    QCoreApplication app(argc, argv);
    StoreLocksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store_locks.moc"
