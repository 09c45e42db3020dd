// A quit signal (a logout) while a dialog is open, on the real program and a simulated receiver
// mouse, run as a child process of this test: the pairing dialog opened by Space in the frame or
// by the settings page's pair button (also with its receiver pulled during the quit: its
// presence check, during the quit's wait, searches nothing), or the busy dialog of a wake's load
// that waits for the minimised window. The program ends with status 0, calls nothing in the
// library after the quit began but the quit's own close, and the mouse's cache holds what the
// mouse holds.
#include "common/ProgramWaits.h"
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

// Drives the program as a user would: clicks the first tile, waits for the frame, opens the
// dialog of `mode` and raises SIGTERM once it runs. Every step waits for what it needs on a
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
            if (m_mode == "frame" || m_mode == "presence") {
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

    bool dialogRuns() const
    {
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
    void quitSignalWithADialogOpen_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("pairing opened by Space in the frame") << QByteArray("frame");
        QTest::newRow("pairing opened on the settings page") << QByteArray("settings");
        QTest::newRow("pairing whose receiver goes during the quit") << QByteArray("presence");
        QTest::newRow("busy dialog waiting for the minimised window") << QByteArray("waiting");
    }
    void quitSignalWithADialogOpen()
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
