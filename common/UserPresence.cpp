#include "common/UserPresence.h"

#include "common/DisplayServer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

namespace {
QPointer<UserPresence> presence;

// From the start, so that the first activation is seen even where no dialog was made before it.
void watchFromTheStart()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { UserPresence::instance(); }, Qt::QueuedConnection);
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(watchFromTheStart)

UserPresence* UserPresence::instance()
{
    if (!presence && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        presence = new UserPresence(QCoreApplication::instance());
    return presence;
}

UserPresence::UserPresence(QObject* parent)
    : QObject(parent)
    , m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    m_seen = m_active;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &UserPresence::applicationStateChanged);
    // Without a window manager the user goes back to another program with the pointer alone.
    DisplayServer::keyboardFollowsPointerWithoutManager();
}

bool UserPresence::away()
{
    // Qt's active window follows the keyboard only a while after another program took it: the
    // display server is asked. Before the user was ever here, whatever has the keyboard (what
    // started the program) does not count.
    if (!m_away && m_seen && keyboardTaken())
        setAway(true);
    return m_away;
}

void UserPresence::wentAway()
{
    setAway(true);
}

void UserPresence::wentAwayUntilTheirClick()
{
    m_clickOnly = true;
    setAway(true);
}

void UserPresence::cameBackByTheirHand()
{
    // Where no manager hands over the keyboard with it, the other program that has it now does
    // not take them away again.
    const DisplayServer::KeyboardHolder holder = DisplayServer::keyboardHolder();
    m_keyboardAtReturn = holder.who == DisplayServer::Keyboard::OtherProgram ? holder.window : 0;
    back();
}

bool UserPresence::keyboardTaken() const
{
    const DisplayServer::KeyboardHolder holder = DisplayServer::keyboardHolder();
    // A window manager that gives it to no X window and names no active window either: the
    // user is in a program it does not manage (a Wayland program under XWayland) or on the
    // desktop. While it still names one, the keyboard may only be between two of this
    // program's windows (a dialog just closed); Qt's loss of it settles that.
    if (holder.who == DisplayServer::Keyboard::KeptByManager)
        return holder.noActiveWindow;
    return holder.who == DisplayServer::Keyboard::OtherProgram && holder.window != m_keyboardAtReturn;
}

void UserPresence::applicationStateChanged(Qt::ApplicationState state)
{
    const bool wasActive = m_active;
    m_active = state == Qt::ApplicationActive;
    if (m_active) {
        if (m_clickOnly)
            return;
        m_keyboardAtReturn = 0;
        back();
        return;
    }
    if (!wasActive)
        return;
    // Only where no window manager runs does "no window has it" leave the user here: what they
    // type goes to the window under the pointer. Where no display server can be asked (Qt's
    // Wayland plugin), the program's loss of the keyboard is all there is to go by.
    using DisplayServer::Keyboard;
    const Keyboard who = DisplayServer::keyboardHolder().who;
    if (who == Keyboard::OtherProgram || who == Keyboard::KeptByManager || who == Keyboard::Unknown)
        setAway(true);
}

void UserPresence::back()
{
    m_seen = true;
    m_clickOnly = false;
    setAway(false);
}

void UserPresence::setAway(bool away)
{
    if (away == m_away)
        return;
    m_away = away;
    // Only while the user is away: every event of the program passes the filter.
    if (away) {
        qGuiApp->installEventFilter(this);
    } else {
        qGuiApp->removeEventFilter(this);
        emit cameBack();
    }
}

bool UserPresence::eventFilter(QObject* watched, QEvent* event)
{
    // A click or key that the system delivered into a window of the program: the user is back.
    const bool keyCounts = event->type() == QEvent::KeyPress && !m_clickOnly;
    if ((event->type() == QEvent::MouseButtonPress || keyCounts) && event->spontaneous() && watched->isWindowType())
        cameBackByTheirHand();
    return QObject::eventFilter(watched, event);
}
