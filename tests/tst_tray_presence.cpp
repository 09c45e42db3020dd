// The tray watched by its events, on a session bus of the test's own (dbus-daemon) with a
// stand-in StatusNotifier watcher and host in a process of its own: a host that comes, flaps and
// goes is followed on the one connection the program has, and the icon goes to a host that came
// after the start (Qt looks for one only at its first icon), also to a watcher that starts anew;
// the bus that goes takes the host with it.
#include "common/TrayPresence.h"
#include "shell/TrayIcon.h"
#include "support/ProcessCost.h"
#include "support/StatusNotifierStandIn.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QPixmap>
#include <QProcess>
#include <QtTest>

namespace {

// The test's own session bus, named in DBUS_SESSION_BUS_ADDRESS before Qt connects to one
// (not running where dbus-daemon is missing).
QProcess* busDaemon = nullptr;

void startSessionBus()
{
    busDaemon = new QProcess;
    busDaemon->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                                    QStringLiteral("--print-address=1")});
    if (busDaemon->waitForReadyRead(10000))
        qputenv("DBUS_SESSION_BUS_ADDRESS", busDaemon->readLine().trimmed());
    else
        busDaemon->kill();
}

bool watcherOnTheBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

}  // namespace

class TrayPresenceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (busDaemon->state() != QProcess::Running)
            QSKIP("no dbus-daemon (scripts/deps installs it)");
    }
    void followsAHostThatComesFlapsAndGoes();
    void iconGoesToAHostThatCameAfterTheStart();
    // Last: it ends the bus.
    void busThatGoesTakesTheHost();
};

// No watcher at the start; one comes without a host, its host comes, flaps ten times within a
// second and says two hundred times that it is there, goes and comes; the watcher ends. Each
// answer follows, and the program holds no more sockets at the end than at the start.
void TrayPresenceTest::followsAHostThatComesFlapsAndGoes()
{
    TrayPresence presence;
    QVERIFY(!presence.statusNotifierHost());
    QVERIFY(presence.statusNotifierWatcher().isEmpty());
    const int sockets = openSockets();
    {
        StatusNotifierStandIn standIn(false);
        QTRY_VERIFY_WITH_TIMEOUT(!presence.statusNotifierWatcher().isEmpty(), 10000);
        QVERIFY(!presence.statusNotifierHost());
        standIn.tell("host 1");
        QTRY_VERIFY_WITH_TIMEOUT(presence.statusNotifierHost(), 10000);
        standIn.tell("flap 10");
        QVERIFY(standIn.says("FLAPPED"));
        QTRY_VERIFY_WITH_TIMEOUT(presence.statusNotifierHost(), 10000);
        standIn.tell("tell 200");
        QVERIFY(standIn.says("TOLD"));
        standIn.tell("host 0");
        QTRY_VERIFY_WITH_TIMEOUT(!presence.statusNotifierHost(), 10000);
        standIn.tell("host 1");
        QTRY_VERIFY_WITH_TIMEOUT(presence.statusNotifierHost(), 10000);
        QCOMPARE(openSockets(), sockets);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!presence.statusNotifierHost() && presence.statusNotifierWatcher().isEmpty(), 10000);
    QCOMPARE(openSockets(), sockets);
}

// The program started before any host (Qt settled on an X11 tray for its icon); a host comes:
// the icon goes there, with its title and its icon in every size, and the host's click on it is
// the icon's activation. A watcher that starts anew gets it too.
void TrayPresenceTest::iconGoesToAHostThatCameAfterTheStart()
{
    QPixmap picture(64, 64);
    picture.fill(Qt::darkCyan);
    TrayIcon icon{QIcon(picture), QStringLiteral("Kavro Mouse Software")};
    QVERIFY(!icon.trayThere());
    const QByteArray item = "ITEM org.kde.StatusNotifierItem-" + QByteArray::number(QCoreApplication::applicationPid())
                            + "-0 KavroMouseSoftware 6";
    for (int watcher = 0; watcher < 2; ++watcher) {
        StatusNotifierStandIn standIn;
        QTRY_VERIFY_WITH_TIMEOUT(icon.trayThere(), 10000);
        icon.show();
        QVERIFY2(standIn.says(item), "the icon never went to the host");
        QList<QSystemTrayIcon::ActivationReason> activated;
        const QMetaObject::Connection watch =
            connect(&icon, &TrayIcon::activated, this, [&activated](QSystemTrayIcon::ActivationReason reason) { activated << reason; });
        standIn.tell("activate");
        QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, 10000);
        disconnect(watch);
        QCOMPARE(activated.constFirst(), QSystemTrayIcon::Trigger);
        standIn.end();
        QTRY_VERIFY_WITH_TIMEOUT(!icon.trayThere(), 10000);
    }
}

void TrayPresenceTest::busThatGoesTakesTheHost()
{
    StatusNotifierStandIn standIn;
    QTRY_VERIFY_WITH_TIMEOUT(watcherOnTheBus(), 10000);
    TrayPresence presence;
    QVERIFY(presence.statusNotifierHost());
    busDaemon->kill();
    busDaemon->waitForFinished();
    QTRY_VERIFY_WITH_TIMEOUT(!presence.statusNotifierHost(), 10000);
}

int main(int argc, char* argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--status-notifier-host")
        return runStatusNotifierStandIn(argc, argv);
    startSessionBus();
    int status = 0;
    {
        QApplication app(argc, argv);
        TrayPresenceTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    busDaemon->kill();
    busDaemon->waitForFinished();
    delete busDaemon;
    return status;
}

#include "tst_tray_presence.moc"
