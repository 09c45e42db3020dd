// A quit signal (a logout) in the middle of a firmware update started from the settings page,
// on the real program and the update scenario's mouse, run as a child process of this test:
// the next start offers the repair, as after a failed update, while the mouse waits in its boot
// loader; one that came back whole, or an update that ended well before the quit, leaves no
// repair to offer; a quit in the middle of that repair ends by itself, and the repair is
// offered again. Also a quit right after a load whose start found the settings store's lock
// left behind by a killed copy.
#include "common/Registry.h"
#include "device/DataCallback.h"
#include "device/FirmwareUpgrade.h"
#include "dialogs/Progress.h"
#include "pages/settings/FormSetting.h"
#include "pages/settings/UpDateRepair.h"
#include "shell/DialogChange.h"
#include "shell/DialogMain.h"
#include "support/ChildProcess.h"
#include "support/ProgramDriver.h"
#include "support/StoreLocks.h"
#include "support/TestEnv.h"
#include "support/WindowClick.h"

#include "HIDUsbControl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProcess>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <csignal>
#include <cstring>

namespace {

// The scenario's mouse is at v1.6; the image the build puts into the program's "bin" folder
// brings v1.7.
const QString NewMouseVersion = QStringLiteral("v1.7");

// Drives the program as a user would and says what it reached; the test sends the signal.
//   "update-30": clicks the first tile, then the settings page's mouse update, and says
//                "PROGRESS 30" once the progress dialog shows 30 %;
//   "update-end": the same update, "UPDATED" once the page shows the new version;
//   "choice": "REPAIR shown" or "REPAIR hidden" once the tiles show;
//   "repair-30": clicks the tiles' repair and says "REPAIRING 30" once its dialog shows 30 %;
//   "version": "LOCK left" or "LOCK gone" for the settings store's lock file once the tiles
//              show, clicks the first tile and, once the settings page shows the mouse's
//              version, "VERSION " and what the registry holds for it.
class Driver : public ProgramDriver {
public:
    using ProgramDriver::ProgramDriver;

private:
    // True once the goal is said.
    bool step() override
    {
        auto* tile = m_top->findChild<QToolButton*>(QStringLiteral("btn0"));
        if (m_mode == "repair-30")
            return repairStep();
        if (m_mode == "choice") {
            if (!shownOnScreen(tile))
                return false;
            const auto* repair = m_top->findChild<DialogChange*>()->findChild<QWidget*>(QStringLiteral("Repair"));
            sayLine(shownOnScreen(repair) ? "REPAIR shown" : "REPAIR hidden");
            return true;
        }
        auto* page = m_top->findChild<FormSetting*>();
        if (m_mode == "version")
            return versionStep(tile, page);
        auto* update = page ? page->findChild<QToolButton*>(QStringLiteral("Mouse")) : nullptr;
        switch (m_stage) {
        case 0:
            if (shownOnScreen(tile)) {
                postClickInWindow(tile);
                ++m_stage;
            }
            return false;
        case 1:
            if (!frameLoaded())
                return false;
            postClickInWindow(m_top->findChild<QToolButton*>(QStringLiteral("FormSetting")));
            ++m_stage;
            return false;
        case 2:
            if (!shownOnScreen(update) || !update->isEnabled())
                return false;
            postClickInWindow(update);
            ++m_stage;
            return false;
        default:
            if (m_mode == "update-30") {
                const auto* progress = qobject_cast<Progress*>(QApplication::activeModalWidget());
                const auto* bar = progress ? progress->findChild<QProgressBar*>() : nullptr;
                if (!shownOnScreen(bar) || bar->value() < 30)
                    return false;
                sayLine("PROGRESS 30");
                return true;
            }
            if (page->findChild<QLabel*>(QStringLiteral("label_7"))->text() != NewMouseVersion)
                return false;
            sayLine("UPDATED");
            return true;
        }
    }

    bool repairStep()
    {
        if (m_stage == 0) {
            auto* repair = m_top->findChild<DialogChange*>()->findChild<QWidget*>(QStringLiteral("Repair"));
            if (!shownOnScreen(repair))
                return false;
            postClickInWindow(repair);
            ++m_stage;
            return false;
        }
        const auto* dialog = qobject_cast<UpDateRepair*>(QApplication::activeModalWidget());
        const auto* percent = dialog ? dialog->findChild<QSpinBox*>(QStringLiteral("spinBox")) : nullptr;
        if (!shownOnScreen(percent) || percent->value() < 30)
            return false;
        sayLine("REPAIRING 30");
        return true;
    }

    bool versionStep(QToolButton* tile, FormSetting* page)
    {
        if (m_stage == 0) {
            if (!shownOnScreen(tile))
                return false;
            const QString lock = Registry::settingsFile(QString::fromLatin1(MouseVersionRegistryKey)) + QStringLiteral(".lock");
            sayLine(QFileInfo::exists(lock) ? "LOCK left" : "LOCK gone");
            postClickInWindow(tile);
            ++m_stage;
            return false;
        }
        if (!frameLoaded() || page->findChild<QLabel*>(QStringLiteral("label_7"))->text().isEmpty())
            return false;
        const QString saved = Registry::value(QString::fromLatin1(MouseVersionRegistryKey),
                                              MouseVersionValueName(QStringLiteral("10"), QStringLiteral("6")))
                                  .toString();
        sayLine("VERSION " + saved.toLatin1());
        return true;
    }
};

}  // namespace

class QuitDuringUpdateTest : public QObject {
    Q_OBJECT
private slots:
    // A copy killed while the settings store wrote its lock file left it empty; Qt would take
    // it for held for half a minute. The next start clears it: the first load keeps the mouse's
    // version at once, and a quit right after closes the link without giving up on it.
    void emptySettingsLockAtTheStart()
    {
        TestEnv env;
        const QString scenario = QStringLiteral(KAVRO_SOURCE_DIR "/scripts/scenarios/firmware-update.txt");
        const QString lock = Registry::settingsFile(QString::fromLatin1(MouseVersionRegistryKey)) + QStringLiteral(".lock");
        QVERIFY(lock.startsWith(env.home()));
        // Left by an earlier run: a lock made a moment ago may be a live writer's, and is kept.
        QVERIFY(storelocks::writeLeftLock(lock, QByteArray()));

        const QByteArray out = runUntil(env, scenario, "version", "VERSION ");
        QVERIFY2(out.contains("LOCK gone\n"), out.constData());
        QVERIFY2(out.contains("VERSION v1.6\n"), out.constData());
        QVERIFY2(!out.contains("gave up"), out.constData());
        QVERIFY2(out.endsWith("ENDED 0\n"), out.constData());
        QCOMPARE(Registry::value(QString::fromLatin1(MouseVersionRegistryKey), QStringLiteral("MouseVer106")).toString(),
                 QStringLiteral("v1.6"));
    }

    void repairOfferedAfterAQuitMidUpdate_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QByteArray>("reached");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("repairOffered");
        // A device that remembers comes back in its boot loader; one that does not comes back
        // whole, as a real one whose update stopped before it wrote: nothing to repair.
        QTest::newRow("SIGTERM at 30 %, the mouse remembers") << QByteArray("update-30") << QByteArray("PROGRESS 30")
                                                             << true << true;
        QTest::newRow("SIGTERM at 30 %, the mouse comes back whole")
            << QByteArray("update-30") << QByteArray("PROGRESS 30") << false << false;
        QTest::newRow("SIGTERM after the update ended well") << QByteArray("update-end") << QByteArray("UPDATED")
                                                            << false << false;
    }
    void repairOfferedAfterAQuitMidUpdate()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QByteArray, reached);
        QFETCH(bool, remember);
        QFETCH(bool, repairOffered);
        TestEnv env;
        const QString scenario = env.home() + QStringLiteral("/firmware-update.txt");
        QFile shipped(QStringLiteral(KAVRO_SOURCE_DIR "/scripts/scenarios/firmware-update.txt"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QFile copy(scenario);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(shipped.readAll() + (remember ? "remember\n" : ""));
        copy.close();

        QByteArray out = runUntil(env, scenario, mode, reached);
        QVERIFY2(out.endsWith("ENDED 0\n"), out.constData());
        // As a failure writes it: the mouse's update (kind 210), chosen through its 1 kHz receiver
        // (type 1, the first tile), of the scenario's model (CID 10, MID 6).
        const bool recorded = mode == "update-30";
        QCOMPARE(ReadFailRecord(), recorded ? QStringLiteral("210,1,10,6") : QString());

        out = runUntil(env, scenario, "choice", "REPAIR ");
        QVERIFY2(out.contains(repairOffered ? "REPAIR shown\n" : "REPAIR hidden\n"), out.constData());
        // A stale record went with the offer; a repair still to be made keeps it.
        QCOMPARE(ReadFailRecord(), repairOffered ? QStringLiteral("210,1,10,6") : QString());
    }

    // A quit signal while the repair writes (its dialog refuses a close then): the program ends
    // by itself with status 0, and the repair not made is offered again.
    void quitDuringARepair()
    {
        TestEnv env;
        const QString scenario = env.home() + QStringLiteral("/firmware-update.txt");
        QFile shipped(QStringLiteral(KAVRO_SOURCE_DIR "/scripts/scenarios/firmware-update.txt"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QFile copy(scenario);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(shipped.readAll() + "remember\n");
        copy.close();
        QByteArray out = runUntil(env, scenario, "update-30", "PROGRESS 30");
        QVERIFY2(out.endsWith("ENDED 0\n"), out.constData());

        out = runUntil(env, scenario, "repair-30", "REPAIRING 30");
        QVERIFY2(out.contains("REPAIRING 30\n") && out.endsWith("ENDED 0\n"), out.constData());
        QCOMPARE(ReadFailRecord(), QStringLiteral("210,1,10,6"));
        out = runUntil(env, scenario, "choice", "REPAIR ");
        QVERIFY2(out.contains("REPAIR shown\n"), out.constData());
    }

private:
    // Runs the program as a child in `mode` until it says `reached`, then sends it SIGTERM as a
    // logout does; what it printed, once it ended normally.
    static QByteArray runUntil(const TestEnv& env, const QString& scenario, const QByteArray& mode,
                               const QByteArray& reached)
    {
        QProcess child;
        child.setProcessEnvironment(childEnvironment(env.home(), scenario));
        child.start(QCoreApplication::applicationFilePath(), {"--child", QString::fromLatin1(mode)});
        QByteArray out;
        const bool seen = waitForLine(child, reached, &out, 60000);
        ::kill(pid_t(child.processId()), SIGTERM);
        if (!child.waitForFinished(30000))
            child.kill();
        out += child.readAllStandardOutput();
        if (!seen || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return "child failed: " + out + child.readAllStandardError();
        return out;
    }
};

int main(int argc, char* argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
        return runDrivenProgram(
            argc, argv, [](DialogMain* top, const QByteArray& mode) { new Driver(top, mode); },
            [] {
                // A close of the link that gave up waiting for its callback.
                for (int i = 0; i < HidSim_CallLogCount(); ++i) {
                    char entry[256] = {};
                    if (HidSim_CallLogEntry(i, entry, sizeof entry) == 0 && std::strstr(entry, "gave up"))
                        sayLine(QByteArray("CALL ").append(entry));
                }
            });
    QCoreApplication app(argc, argv);
    QuitDuringUpdateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quit_during_update.moc"
