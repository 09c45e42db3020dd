// A quit (a logout's signal, the window manager's close) while a dialog is open or about to be
// asked for, on the real program and a simulated receiver mouse, run as a child process of this
// test: the pairing dialog opened by Space in the frame or by the settings page's pair button
// (also with its receiver pulled during the quit: its presence check, during the quit's wait,
// searches nothing), the busy dialog of a wake's load that waits for the minimised window, the
// offline notice shown; or a click on a control or a key that would open a dialog, inside the
// quit's wait. The program ends by itself with status 0, no dialog shows once the quit began,
// it calls nothing in the library after the quit began but the quit's own close, and the
// mouse's cache holds what the mouse holds.
#include "common/ProgramWaits.h"
#include "dialogs/MouseOffLine.h"
#include "device/WorkingImage.h"
#include "device/Worker.h"
#include "pages/settings/FormSetting.h"
#include "pages/settings/Match.h"
#include "shell/Dialog.h"
#include "shell/DialogMain.h"
#include "shell/UpDataParam.h"
#include "support/CacheCheck.h"
#include "support/ChildProcess.h"
#include "support/KeySender.h"
#include "support/ProgramDriver.h"
#include "support/TestEnv.h"
#include "support/WindowClick.h"

#include "HIDUsbControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <csignal>
#include <cstring>

namespace {

// Says what happens once the quit began: "QUIT" at the window's close, "SHOWN <class>" for each
// dialog that shows after it. For `inWait` (a click or a key), does it once the quit's own loop
// runs: inside its wait.
class QuitWatch : public QObject {
public:
    QuitWatch(QWidget* top, std::function<void()> inWait)
        : QObject(top)
        , m_top(top)
        , m_inWait(std::move(inWait))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && watched == m_top && !m_began) {
            m_began = true;
            sayLine("QUIT");
            if (m_inWait)
                QTimer::singleShot(0, qApp, m_inWait);
        } else if (event->type() == QEvent::Show && m_began && qobject_cast<QDialog*>(watched)
                   && static_cast<QWidget*>(watched)->isWindow() && watched != m_top) {
            sayLine(QByteArray("SHOWN ") + watched->metaObject()->className());
        }
        return false;
    }

private:
    QWidget* m_top;
    std::function<void()> m_inWait;
    bool m_began = false;
};

// Drives the program as a user would: clicks the first tile, waits for the frame, opens the
// dialog of `mode` and raises SIGTERM once it runs; or, for the modes of a quit with a click or
// a key in its wait ("click-signal", "click-close", "key-signal"), opens the sensor page and
// quits by a signal or the window manager's close. Every step waits for what it needs on a
// short poll.
class Driver : public ProgramDriver {
public:
    using ProgramDriver::ProgramDriver;

private:
    // True once nothing is left to do.
    bool step() override
    {
        if (m_stage == Signalled)
            return pullReceiverOnceQuitting();
        QWidget* modal = QApplication::activeModalWidget();
        switch (m_stage) {
        case 0:
            if (auto* tile = m_top->findChild<QToolButton*>(QStringLiteral("btn0")); shownOnScreen(tile)) {
                postClickInWindow(tile);
                ++m_stage;
            }
            return false;
        case 1:
            if (m_mode == "waiting") {
                // The sleeping mouse's frame, filled from its cache: to the tray (a minimise
                // here, without one), where the mouse wakes.
                auto* frame = m_top->findChild<Dialog*>();
                if (m_top->currentPage() != DialogMain::FramePage || modal || !shownOnScreen(frame))
                    return false;
                postClickInWindow(frame->findChild<QWidget*>(QStringLiteral("MinButton")));
                ++m_stage;
                return false;
            }
            if (!frameLoaded())
                return false;
            if (m_mode.startsWith("click-") || m_mode.startsWith("key-") || m_mode == "notice") {
                postClickInWindow(m_top->findChild<QToolButton*>(QStringLiteral("SensorButton")));
            } else if (m_mode == "frame" || m_mode == "presence") {
                QTimer::singleShot(0, m_top, [top = m_top] {
                    keys::tap(top, keys::Key{Qt::Key_Space, QStringLiteral(" "), 65, 0x20});
                });
            } else {
                postClickInWindow(m_top->findChild<QToolButton*>(QStringLiteral("FormSetting")));
            }
            ++m_stage;
            return false;
        case 2:
            if (m_mode == "waiting") {
                if (!m_top->isMinimized())
                    return false;
                HidSim_SetAwake(0, 1);
            }
            if (m_mode.startsWith("click-") || m_mode.startsWith("key-") || m_mode == "notice") {
                auto* rate = m_top->findChild<QToolButton*>(QStringLiteral("Button125HZ"));
                if (!shownOnScreen(rate))
                    return false;
                if (m_mode == "notice") {
                    // A click on a control of the sleeping mouse: the offline notice.
                    HidSim_SetAwake(0, 0);
                    postClickInWindow(rate);
                    ++m_stage;
                    return false;
                }
                return quitWithInputInItsWait(rate);
            }
            if (m_mode == "settings") {
                const auto* page = m_top->findChild<FormSetting*>();
                auto* pair = page ? page->findChild<QPushButton*>(QStringLiteral("pushButton_2")) : nullptr;
                if (!shownOnScreen(pair))
                    return false;
                postClickInWindow(pair);
            }
            ++m_stage;
            return false;
        default:
            if (!dialogRuns())
                return false;
            new QuitWatch(m_top, {});
            HidSim_ClearCallLog();
            sayLine("SIGNAL");
            if (m_mode == "presence") {
                // The quit's wait outlasts a presence check, which runs in it.
                ProgramWaits::setWaitScale(2.0 * Match::PresenceCheckMs / ProgramWaits::QuitMs);
                m_stage = Signalled;
            }
            ::raise(SIGTERM);
            return m_mode != "presence";
        }
    }

    // The receiver goes once the quit has stopped the hot-plug watch: the pairing dialog's next
    // presence check comes within the quit's wait, and looks for it no more.
    bool pullReceiverOnceQuitting()
    {
        for (int i = 0; i < HidSim_CallLogCount(); ++i) {
            char entry[256] = {};
            if (HidSim_CallLogEntry(i, entry, sizeof entry) == 0 && std::strncmp(entry, "StopUsbChanged", 14) == 0) {
                HidSim_SetPlugged(ReceiverInterface, 0);
                return true;
            }
        }
        return false;
    }

    // A click on the 125 Hz control, or Space (which opens the pairing dialog on the frame),
    // once the quit's wait runs; the quit by SIGTERM or by the window manager's close. Delivered
    // at once, as Qt Test does, the click and the key reach the window although the wait takes
    // no user input (tst_dialog_windows_x11 sees the X server's click kept): what they lead to,
    // a refused setter's report or a dialog asked for, must not hold the quit either.
    bool quitWithInputInItsWait(QWidget* rate)
    {
        const bool key = m_mode.startsWith("key-");
        new QuitWatch(m_top, [top = m_top, rate, key] {
            if (key)
                keys::tap(top, keys::Key{Qt::Key_Space, QStringLiteral(" "), 65, 0x20});
            else
                clickInWindow(rate);
        });
        HidSim_ClearCallLog();
        sayLine("SIGNAL");  // the quit asked for, either way
        if (m_mode.endsWith("-close"))
            QCoreApplication::postEvent(m_top->windowHandle(), new QCloseEvent);  // as the window manager asks
        else
            ::raise(SIGTERM);
        return true;
    }

    bool dialogRuns() const
    {
        if (m_mode == "notice")
            return shownOnScreen(qobject_cast<MouseOffLine*>(QApplication::activeModalWidget()));
        if (m_mode == "waiting") {
            const auto* frame = m_top->findChild<Dialog*>();
            return frame && frame->busyDialog()->waitsForOwner();
        }
        return shownOnScreen(qobject_cast<Match*>(QApplication::activeModalWidget()));
    }

    // The scenario's receiver, its only interface.
    static constexpr int ReceiverInterface = 0;
    static constexpr int Signalled = 4;
};

int runChild(int argc, char* argv[])
{
    return runDrivenProgram(
        argc, argv, [](DialogMain* top, const QByteArray& mode) { new Driver(top, mode); },
        [] {
            // A Worker run under way at the quit has had its chance to open the link.
            if (Worker* worker = Worker::instance())
                worker->wait(2000);
            for (int i = 0; i < HidSim_CallLogCount(); ++i) {
                char entry[256] = {};
                if (HidSim_CallLogEntry(i, entry, sizeof entry) == 0)
                    sayLine(QByteArray("CALL ").append(entry));
            }
        });
}

}  // namespace

class QuitDuringPairingTest : public QObject {
    Q_OBJECT
private slots:
    void quitWithADialogOpenOrAsked_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("pairing opened by Space in the frame") << QByteArray("frame");
        QTest::newRow("pairing opened on the settings page") << QByteArray("settings");
        QTest::newRow("pairing whose receiver goes during the quit") << QByteArray("presence");
        QTest::newRow("busy dialog waiting for the minimised window") << QByteArray("waiting");
        QTest::newRow("offline notice shown") << QByteArray("notice");
        // The refused setter's offline notice, the pairing that Space opens: neither may hold
        // the quit (each did, until a key answered it).
        QTest::newRow("click on a control inside the quit's wait") << QByteArray("click-signal");
        QTest::newRow("click inside the wait of the window manager's close") << QByteArray("click-close");
        QTest::newRow("Space inside the quit's wait") << QByteArray("key-signal");
    }
    void quitWithADialogOpenOrAsked()
    {
        QFETCH(QByteArray, mode);
        TestEnv env;
        const QString scenario = env.home() + QStringLiteral("/scenario.txt");
        QFile file(scenario);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mouse    orca  cid=0x0A mid=2 version=0x0105 battery=72" + QByteArray(mode == "waiting" ? " awake=0" : "")
                   + "\n"
                   "receiver orca  vid=0x3554 pid=0xF503 kind=1 version=0x0201\n");
        file.close();

        QProcess child;
        child.setProcessEnvironment(childEnvironment(env.home(), scenario));
        child.start(QCoreApplication::applicationFilePath(), {"--child", QString::fromLatin1(mode)});
        const bool finished = child.waitForFinished(60000);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray out = child.readAllStandardOutput();
        // What the child told, its standard error (a sanitizer's report) included.
        const QByteArray told = "exit code " + QByteArray::number(child.exitCode()) + "\nstandard output:\n" + out
                                + "standard error:\n" + child.readAllStandardError();
        QVERIFY2(finished, told.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, told.constData());
        const int signal = out.indexOf("SIGNAL\n");
        QVERIFY2(signal >= 0 && out.endsWith("ENDED 0\n"), told.constData());
        // Nothing shows once the quit has begun, and nothing waits for the user.
        QVERIFY2(out.contains("QUIT\n") && !out.contains("SHOWN "), told.constData());

        // The calls since the quit's first step, which stops the hot-plug watch (the log was
        // emptied at the signal; a load under way may still ask before the quit takes the
        // signal): the quit closes the link and stops the watch, and calls nothing else. Nothing
        // opens the link again, asks the mouse for anything, watches for devices or searches
        // them (the pairing dialog's presence check among them, which runs during the quit's
        // wait), also where a wake's load was under way.
        const int quitBegan = out.indexOf("CALL StopUsbChanged()", signal);
        QVERIFY2(quitBegan >= 0, told.constData());
        const QByteArray since = out.mid(quitBegan);
        for (const QByteArray& line : since.split('\n')) {
            const int open = line.indexOf('(');
            if (!line.startsWith("CALL ") || open < 0)
                continue;  // not a call: the close's line when it gave up waiting
            const QByteArray call = line.mid(5, open - 5);
            QVERIFY2(call == "StopUsbChanged" || call == "UsbServer_Exit", since.constData());
        }

        // The mouse was loaded before the pairing dialog opened: its cache is what it holds. The
        // sleeping mouse was never loaded before its wake: where the quit came before the
        // wake's read was asked, nothing was read and no cache is written.
        compareCacheWithScenarioMouse(scenario, 0x0A, 2, mode == "waiting");
    }
};

int main(int argc, char* argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    QuitDuringPairingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quit_during_pairing.moc"
