/*
 * Shows one desktop notification over the session bus and follows it until the user acts or it
 * goes away. show() sends Notify asynchronously and learns the daemon's id from the reply; until
 * then m_id is 0 while m_shown is already true. The daemon's ActionInvoked and NotificationClosed
 * signals reach actionInvoked() and notificationClosed(), which act only on this object's current
 * id. close() asks the daemon to remove the notice. end() forgets it locally, so a reply that
 * comes later finds m_shown false and closes that notice straight away.
 */
#include "common/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString Action = QStringLiteral("default");
// NotificationClosed's reason for a notice the user closed.
constexpr uint DismissedReason = 2;

}  // namespace

DesktopNotice::DesktopNotice(QObject* parent)
    : QObject(parent)
{
}

DesktopNotice::~DesktopNotice()
{
    close();
}

bool DesktopNotice::show(const QString& summary, const QString& body, const QString& actionText)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The bus signals are hooked up once per object; connecting again on each show() would deliver
    // every signal twice.
    if (!m_connected) {
        bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
        bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
        m_connected = true;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // Kept until the user acts on it (no expiry), and after they did not (resident where the
    // daemon knows it).
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    hints.insert(QStringLiteral("resident"), true);
    // Notify's arguments in order: application name, the id to replace (0 asks for a new one),
    // icon, summary, body, the actions as key and label pairs, hints, and an expiry of 0, which
    // means the notice never expires.
    notify.setArguments({summary, m_id, QString(), summary, body, QStringList{Action, actionText}, hints, 0});
    m_shown = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<uint> reply = *call;
        // m_shown is false here when close() or end() ran before the daemon answered, so the id
        // just received belongs to a notice nobody wants.
        if (!m_shown) {
            // Closed before the daemon answered: it goes at once.
            if (!reply.isError())
                closeAtTheDaemon(reply.value());
            return;
        }
        if (reply.isError()) {
            end();
            emit failed();
            return;
        }
        m_id = reply.value();
    });
    return true;
}

void DesktopNotice::close()
{
    if (m_shown && m_id != 0)
        closeAtTheDaemon(m_id);
    end();
}

void DesktopNotice::closeAtTheDaemon(uint id)
{
    QDBusMessage closing = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    closing.setArguments({id});
    QDBusConnection::sessionBus().asyncCall(closing);
}

void DesktopNotice::end()
{
    m_shown = false;
    m_id = 0;
}

void DesktopNotice::actionInvoked(uint id, const QString& key)
{
    // The daemon broadcasts these signals for every notice on the desktop, so anything without
    // this notice's id or action key is ignored.
    if (!m_shown || id != m_id || key != Action)
        return;
    close();
    emit userActed();
}

void DesktopNotice::notificationClosed(uint id, uint reason)
{
    if (!m_shown || id != m_id)
        return;
    end();
    // (A notice this program closed was ended before.)
    if (reason == DismissedReason)
        emit userActed();
    else
        emit failed();
}
