#include "shell/TrayReturn.h"

#include "shell/TrayIcon.h"

#include "common/AttentionMark.h"
#include "common/DisplayServer.h"
#include "common/ProgramWaits.h"
#include "common/UserPresence.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// A manager that gives every new window the keyboard does so at once.
constexpr int ManagerHandsOverMs = 2000;

}  // namespace

TrayReturn::TrayReturn(QWidget* window, TrayIcon* icon, std::function<bool()> trayThere,
                       std::function<void()> backOnScreen)
    : QObject(window)
    , m_window(window)
    , m_icon(icon)
    , m_trayThere(std::move(trayThere))
    , m_backOnScreen(std::move(backOnScreen))
{
    // The tray's own news: nothing wakes the program in the tray while nothing happens.
    connect(m_icon, &TrayIcon::trayChanged, this, &TrayReturn::trayChanged);
    m_grace.setSingleShot(true);
    connect(&m_grace, &QTimer::timeout, this, [this] {
        if (m_stage == Stage::TrayGone && m_trayThere())
            trayBack();
        else if (m_stage == Stage::TrayGone)
            comeBack();
    });
    if (UserPresence* presence = UserPresence::instance())
        connect(presence, &UserPresence::cameBack, this, [this] { userBack(false); });
}

TrayReturn::~TrayReturn()
{
    watchInput(false);
    if (UserPresence* presence = UserPresence::instance(); presence && m_stage == Stage::BackWithoutUser)
        presence->clickNoLongerAwaited();
}

void TrayReturn::hiddenInTray()
{
    userBack(false);
    m_stage = Stage::InTray;
    m_grace.stop();
}

void TrayReturn::userBroughtIt()
{
    m_stage = Stage::Off;
    m_grace.stop();
    // Back by their hand: what waited for them shows.
    if (UserPresence* presence = UserPresence::instance())
        presence->cameBackByTheirHand();
    userBack(false);
}

void TrayReturn::stop()
{
    m_stage = Stage::Off;
    m_grace.stop();
}

void TrayReturn::trayChanged()
{
    // (The icon went into a tray that took the place of another by itself.)
    if (m_stage == Stage::TrayGone && m_trayThere())
        trayBack();
    else if (m_stage == Stage::InTray && !m_window->isVisible() && !m_trayThere())
        trayGone();
}

// A panel or window manager that restarts makes a new tray a moment later: nothing on the screen
// changes meanwhile.
void TrayReturn::trayGone()
{
    m_stage = Stage::TrayGone;
    // Out of the tray that went at once, shown again in the one that comes.
    m_icon->hide();
    m_grace.start(ProgramWaits::scaled(GraceMs));
}

// A tray came within the grace time: the icon goes there, the window stays hidden.
void TrayReturn::trayBack()
{
    m_grace.stop();
    // Shown anew, so that it docks in the new tray or registers with the new host.
    m_icon->show();
    hiddenInTray();
}

void TrayReturn::comeBack()
{
    if (m_window->isVisible())
        return;
    // Nothing on the screen would lead back to the window. It comes back without the user: the
    // keyboard stays with the program in use, a dialog that waited goes on waiting for them,
    // and the window asks for attention (marked before the map, which carries the mark).
    m_stage = Stage::BackWithoutUser;
    m_icon->hide();
    if (UserPresence* presence = UserPresence::instance())
        presence->wentAwayUntilTheirClick();
    AttentionMark::ask(m_window, this);
    // Where the manager hands the window the keyboard all the same, it goes back to where it was.
    const DisplayServer::KeyboardHolder holder = DisplayServer::keyboardHolder();
    m_keyboardBefore = holder.who == DisplayServer::Keyboard::OtherProgram ? holder.window : 0;
    m_returnedAt.start();
    m_settled = false;
    watchInput(true);
    // The map reads the window's own property (Qt reads the widget's attribute only when the
    // native window is made), which keeps a manager that honours the user's time from handing
    // the window the keyboard; without the input hint, one that honours that does not either.
    QWindow* window = m_window->windowHandle();
    if (window)
        window->setProperty("_q_showWithoutActivating", true);
    acceptFocus(false);
    if (DisplayServer::windowManagerRuns()) {
        // In the task list: some managers (fluxbox, icewm) give every new window the keyboard
        // whatever its time, none a window that comes minimised. Restored by the user, it is
        // back as from the tray.
        m_minimised = true;
        m_window->showMinimized();
    } else {
        // Without a manager nobody hands out the keyboard, and nothing would restore a
        // minimised window.
        m_minimised = false;
        m_window->showNormal();
        m_backOnScreen();
    }
    if (window)
        window->setProperty("_q_showWithoutActivating", QVariant());
}

void TrayReturn::userBack(bool byClick)
{
    if (m_stage != Stage::BackWithoutUser)
        return;
    m_stage = Stage::Off;
    m_minimised = false;
    acceptFocus(true);
    AttentionMark::withdraw(this);
    // The keyboard comes with their click, which the manager did not give the window that
    // refused it.
    if (byClick)
        m_window->activateWindow();
    if (m_releaseTaken == QEvent::None)
        watchInput(false);
}

void TrayReturn::acceptFocus(bool accept)
{
    if (QWindow* window = m_window->windowHandle())
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !accept);
}

void TrayReturn::watchInput(bool watch)
{
    if (watch == m_watchingInput)
        return;
    m_watchingInput = watch;
    // Last in, first asked: ahead of every other filter of the program.
    if (watch) {
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        qApp->removeNativeEventFilter(this);
    }
}

bool TrayReturn::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window && type == QEvent::WindowStateChange) {
        windowStateChanged(event->spontaneous());
        return false;
    }
    if (!event->spontaneous() || !watched->isWindowType())
        return false;
    if (m_releaseTaken != QEvent::None && type == m_releaseTaken) {
        m_releaseTaken = QEvent::None;
        if (m_stage != Stage::BackWithoutUser)
            watchInput(false);
        return true;
    }
    if (m_stage != Stage::BackWithoutUser)
        return false;
    switch (type) {
    case QEvent::ShortcutOverride:
        // Taken, so that no shortcut acts on it either.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Meant for the program the user is in.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The user's own click: it brings them back, and does nothing else.
        m_releaseTaken = QEvent::MouseButtonRelease;
        userBack(true);
        if (UserPresence* presence = UserPresence::instance())
            presence->cameBackByTheirHand();
        return true;
    default:
        return false;
    }
}

void TrayReturn::windowStateChanged(bool spontaneous)
{
    if (!m_minimised)
        return;
    if (m_window->isMinimized()) {
        // The manager keeps the window minimised: the keyboard it hands the window from now on
        // comes with the user's restore.
        if (spontaneous && !m_settled) {
            m_settled = true;
            acceptFocus(true);
        }
        return;
    }
    m_minimised = false;
    m_backOnScreen();
    if (m_settled) {
        if (UserPresence* presence = UserPresence::instance())
            presence->cameBackByTheirHand();
        userBack(false);
    } else {
        // The manager took the window back as a normal one (awesome, mutter), not the user: it
        // goes on refusing the keyboard.
        acceptFocus(false);
    }
}

// A manager that focuses every new window does so at once, as it takes the window back: giving it
// the keyboard whatever its hints, or giving it to a window of the manager's own and offering it
// to the window (awesome). The keyboard goes back to where it was, before Qt or any key sees the
// window as having it.
bool TrayReturn::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (m_stage != Stage::BackWithoutUser || m_settled || m_returnedAt.elapsed() >= ManagerHandsOverMs)
        return false;
    // (The focus a manager gives on the user's press, before it passes the press on, is theirs.)
    const QWindow* window = m_window->windowHandle();
    if ((DisplayServer::isKeyboardGiven(eventType, message, window) || DisplayServer::isKeyboardOffered(eventType, message, window))
        && !DisplayServer::pointerButtonHeld()) {
        DisplayServer::giveKeyboardTo(m_keyboardBefore);
        return true;
    }
    return false;
}
