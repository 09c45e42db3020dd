#include "support/StatusNotifierStandIn.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include <cstdio>

namespace {

// Serves the watcher's properties: whether a host is present, a fixed protocol version and the
// items registered so far. Each item that registers is queried for its properties, and the result
// is printed.
class StandInWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    explicit StandInWatcher(bool host)
        : m_host(host)
    {
    }
    bool hostRegistered() const { return m_host; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

    // The matching signal is emitted even when the value does not change, so a repeated "host 1"
    // announces a host again.
    void setHost(bool host)
    {
        m_host = host;
        if (host)
            emit StatusNotifierHostRegistered();
        else
            emit StatusNotifierHostUnregistered();
    }
    void activateAll()
    {
        for (const QString& item : m_items) {
            QDBusMessage click = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                                QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
            click << 0 << 0;
            QDBusConnection::sessionBus().call(click, QDBus::NoBlock);
        }
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        // A service that registers twice is listed once, but it is announced and queried again
        // each time.
        if (!m_items.contains(service))
            m_items << service;
        emit StatusNotifierItemRegistered(service);
        // As a host shows it: its title and its icon, read from the item.
        QDBusMessage ask = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        ask << QStringLiteral("org.kde.StatusNotifierItem");
        auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, [call, service] {
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            QString title = QStringLiteral("-");
            int sizes = 0;
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
                title = properties.value(QStringLiteral("Title")).toString().remove(QLatin1Char(' '));
                const QDBusArgument pixmaps = properties.value(QStringLiteral("IconPixmap")).value<QDBusArgument>();
                // Only an array of (width, height, bytes) structures is walked; any other shape
                // leaves sizes at 0.
                if (pixmaps.currentSignature() == QLatin1String("a(iiay)")) {
                    pixmaps.beginArray();
                    while (!pixmaps.atEnd()) {
                        int width = 0;
                        int height = 0;
                        QByteArray pixels;
                        pixmaps.beginStructure();
                        pixmaps >> width >> height >> pixels;
                        pixmaps.endStructure();
                        // A pixmap counts only when it has four bytes per pixel: a 16×16 pixmap
                        // needs 1024 bytes.
                        sizes += width > 0 && pixels.size() == width * height * 4;
                    }
                    pixmaps.endArray();
                }
            }
            // One line for each registration, giving the service, the title and the number of
            // well-formed pixmaps.
            std::printf("ITEM %s %s %d\n", qPrintable(service), qPrintable(title), sizes);
            std::fflush(stdout);
        });
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    bool m_host;
    QStringList m_items;
};

void say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

}  // namespace

int runStatusNotifierStandIn(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool host = !QCoreApplication::arguments().contains(QStringLiteral("--no-host"));
    StandInWatcher watcher(host);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the service name is taken; if either step fails, the child
    // ends with status 1.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties)
        || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
        return 1;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        // At end of input or on a read error, the notifier is switched off; otherwise it would
        // keep firing as readable.
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, int(got));
        // Input can arrive in pieces or as several lines at once. Each complete line is handled,
        // and an unfinished line waits in pending.
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            const QByteArray command = words.value(0);
            const int count = words.value(1).toInt();
            if (command == "host") {
                watcher.setHost(count != 0);
            } else if (command == "flap") {
                for (int i = 0; i < count; ++i) {
                    // The flaps are spread over one second. With count 4, the host goes off at 0,
                    // 250, 500 and 750 ms, and comes back 125 ms after each.
                    QTimer::singleShot(i * 1000 / count, &watcher, [&watcher] { watcher.setHost(false); });
                    QTimer::singleShot(i * 1000 / count + 500 / count, &watcher, [&watcher] { watcher.setHost(true); });
                }
                // The last flap ends at about 1000 - 500/count ms, so FLAPPED follows every host
                // change.
                QTimer::singleShot(1000, &watcher, [] { say("FLAPPED"); });
            } else if (command == "tell") {
                for (int i = 0; i < count; ++i)
                    emit watcher.StatusNotifierHostRegistered();
                say("TOLD");
            } else if (command == "activate") {
                watcher.activateAll();
            }
        }
    });
    return app.exec();
}

StatusNotifierStandIn::StatusNotifierStandIn(bool host)
{
    QStringList arguments{QStringLiteral("--status-notifier-host")};
    if (!host)
        arguments << QStringLiteral("--no-host");
    m_process.start(QCoreApplication::applicationFilePath(), arguments);
}

StatusNotifierStandIn::~StatusNotifierStandIn()
{
    end();
}

void StatusNotifierStandIn::tell(const QByteArray& line)
{
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(5000);
}

bool StatusNotifierStandIn::says(const QByteArray& text, int timeoutMs)
{
    return QTest::qWaitFor(
        [this, &text] {
            // Output up to the end of the matched line is consumed, so a later says needs a new
            // occurrence of the text. A match whose newline has not arrived yet waits for more
            // output.
            m_seen += m_process.readAllStandardOutput();
            const int at = m_seen.indexOf(text);
            const int lineEnd = at < 0 ? -1 : m_seen.indexOf('\n', at);
            if (lineEnd < 0)
                return false;
            m_seen.remove(0, lineEnd + 1);
            return true;
        },
        timeoutMs);
}

void StatusNotifierStandIn::end()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The child is asked to end first, and is killed only if it has not finished within five
    // seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

#include "StatusNotifierStandIn.moc"
