#include "common/TrayPresence.h"

#include "common/DisplayServer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString WatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
// A watcher that does not answer at the start within this is taken for none (it is asked again
// when it says something).
constexpr int FirstAnswerMs = 2000;

QDBusMessage hostQuestion()
{
    QDBusMessage question = QDBusMessage::createMethodCall(WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
    question << WatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return question;
}

// The watcher's answer: whether a host is registered, and who answered (empty for no watcher).
std::pair<bool, QString> hostAnswer(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {false, QString()};
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return {value.type() == QVariant::Bool && value.toBool(), reply.service()};
}

}  // namespace

TrayPresence::TrayPresence(QObject* parent)
    : QObject(parent)
{
    // The X11 tray: Qt's X11 plugin tells when the owner of its selection changes, once it
    // follows it (from Qt's first look for an X11 tray on).
    auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    const char* const signal = "systemTrayWindowChanged(QScreen*)";
    if (native && native->metaObject()->indexOfSignal(signal) >= 0)
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(xembedTrayChanged()));
    m_xembedTray = DisplayServer::systemTrayOwner();

    // The StatusNotifier watcher, on the connection every part of the program shares.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_watcherService = new QDBusServiceWatcher(WatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcherService, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayPresence::askTheWatcher);
    // From whoever sends them: a watcher that starts anew is followed without a new match.
    for (const char* name : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(QString(), WatcherPath, WatcherInterface, QString::fromLatin1(name), this, SLOT(askTheWatcher()));
    // The bus itself going: no host can reach the program any more.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                QStringLiteral("Disconnected"), this, SLOT(askTheWatcher()));
    // The start hides the window at once where the user asked for it: the first answer is
    // waited for.
    const auto [host, watcher] = hostAnswer(bus.call(hostQuestion(), QDBus::Block, FirstAnswerMs));
    m_host = host;
    m_watcher = watcher;
}

void TrayPresence::askTheWatcher()
{
    const quint64 question = ++m_questions;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        set(false, QString(), m_xembedTray);
        return;
    }
    auto* call = new QDBusPendingCallWatcher(bus.asyncCall(hostQuestion()), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, call, question] { answered(call, question); });
}

void TrayPresence::answered(QDBusPendingCallWatcher* call, quint64 question)
{
    call->deleteLater();
    if (question != m_questions)
        return;
    const auto [host, watcher] = hostAnswer(call->reply());
    set(host, watcher, m_xembedTray);
}

void TrayPresence::xembedTrayChanged()
{
    set(m_host, m_watcher, DisplayServer::systemTrayOwner());
}

void TrayPresence::set(bool host, const QString& watcher, unsigned long xembedTray)
{
    if (host == m_host && watcher == m_watcher && xembedTray == m_xembedTray)
        return;
    m_host = host;
    m_watcher = watcher;
    m_xembedTray = xembedTray;
    emit changed();
}
