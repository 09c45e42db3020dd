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
// A manager that restores a window for the user, or handles their click, is done with the
// keyboard in the same breath.
constexpr int ManagerHandsOverAtRestoreMs = 300;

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
        connect(presence, &UserPresence::cameBack, this, [this] { userBack(Way::Presence); });
    connect(&m_notice, &DesktopNotice::userActed, this, [this] {
        if (m_stage == Stage::AtTheNotice)
            emit userAsksForTheWindow();
    });
    connect(&m_notice, &DesktopNotice::failed, this, [this] {
        if (m_stage == Stage::AtTheNotice)
            showWithoutUser();
    });
}

TrayReturn::~TrayReturn()
{
    watchInput(false);
    if (UserPresence* presence = UserPresence::instance(); presence && m_stage == Stage::BackWithoutUser)
        presence->clickNoLongerAwaited();
}

void TrayReturn::hiddenInTray()
{
    userBack(Way::Presence);
    m_notice.close();
    m_stage = Stage::InTray;
    m_grace.stop();
}

void TrayReturn::userBroughtIt()
{
    m_notice.close();
    m_stage = Stage::Off;
    m_grace.stop();
    // Back by their hand: what waited for them shows.
    if (UserPresence* presence = UserPresence::instance())
        presence->cameBackByTheirHand();
    userBack(Way::Presence);
}

void TrayReturn::setNoticeTexts(const QString& summary, const QString& body, const QString& action)
{
    m_noticeSummary = summary;
    m_noticeBody = body;
    m_noticeAction = action;
}

void TrayReturn::stop()
{
    m_notice.close();
    m_stage = Stage::Off;
    m_grace.stop();
}

void TrayReturn::trayChanged()
{
    // (The icon went into a tray that took the place of another by itself.)
    // A tray that comes while the window waits at the desktop's notice takes it back: the notice
    // goes, the icon shows there.
    if ((m_stage == Stage::TrayGone || m_stage == Stage::AtTheNotice) && m_trayThere())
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
    m_icon->hide();
    // Where the desktop gives every window it maps the keyboard and keeps none minimised, a
    // window shown now would take what the user types for their program: it waits hidden, and
    // the desktop's notice (where a daemon shows one) leads back to it.
    if (DisplayServer::mapsEveryWindowWithTheKeyboard()
        && m_notice.show(m_noticeSummary, m_noticeBody, m_noticeAction)) {
        m_stage = Stage::AtTheNotice;
        return;
    }
    showWithoutUser();
}

void TrayReturn::showWithoutUser()
{
    if (m_window->isVisible())
        return;
    // Nothing on the screen would lead back to the window. It comes back without the user: the
    // keyboard stays with the program in use, a dialog that waited goes on waiting for them,
    // and the window asks for attention (marked before the map, which carries the mark).
    m_stage = Stage::BackWithoutUser;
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

void TrayReturn::userBack(Way way)
{
    if (m_stage != Stage::BackWithoutUser)
        return;
    m_stage = Stage::Off;
    m_minimised = false;
    acceptFocus(true);
    AttentionMark::withdraw(this);
    if (way == Way::Restore) {
        // The manager gives the keyboard with the restore it does for the user, now that the
        // window takes it; where it did not, the window takes it.
        const unsigned long restoredAt = DisplayServer::lastEventTime();
        QTimer::singleShot(ManagerHandsOverAtRestoreMs, this, [this, restoredAt] { keyboardToTheUser(restoredAt, Way::Restore); });
    }
    if (m_releaseTaken == QEvent::None)
        watchInput(false);
}

void TrayReturn::keyboardToTheUser(unsigned long time, Way way)
{
    if (m_stage != Stage::Off || !m_window->isVisible())
        return;
    // To the dialog that showed for them over the window, or the window. One that is not on the
    // screen yet asks for it itself once it is.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* target = modal && modal->isVisible() ? modal : m_window;
    if (target != m_window && !target->windowHandle()->isExposed())
        return;
    if (way == Way::Click && target == m_window)
        m_window->activateWindow();
    DisplayServer::KeyboardHolder holder = DisplayServer::keyboardHolder();
    if (holder.who != DisplayServer::Keyboard::ThisProgram) {
        // Where another program has it, at the time of the user's act: a move of theirs since
        // stands. A manager that kept it for itself did so after that time, as part of the
        // user's act (its handling of their click or restore).
        const bool keptByManager = holder.who != DisplayServer::Keyboard::OtherProgram;
        DisplayServer::takeKeyboard(target->windowHandle(), keptByManager ? 0 : time);
        holder = DisplayServer::keyboardHolder();
    }
    // A manager that held the keyboard for itself meanwhile (as it handled the click on a window
    // that refused it) made them look elsewhere again; what waits for them shows now.
    UserPresence* presence = UserPresence::instance();
    if (holder.who == DisplayServer::Keyboard::ThisProgram && presence && presence->away())
        presence->cameBackByTheirHand();
}

void TrayReturn::acceptFocus(bool accept)
{
    // Refused in every way a manager may give it: no input hint, no offers.
    if (QWindow* window = m_window->windowHandle()) {
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !accept);
        DisplayServer::takeKeyboardOffers(window, accept);
    }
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
        windowStateChanged();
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
    case QEvent::MouseButtonDblClick: {
        // The user's own click: it brings them back, and does nothing else.
        m_releaseTaken = QEvent::MouseButtonRelease;
        userBack(Way::Click);
        if (UserPresence* presence = UserPresence::instance())
            presence->cameBackByTheirHand();
        // The keyboard comes with their click. A manager that handled the click while the window
        // refused the keyboard kept it elsewhere (with the other program, or a window of its own)
        // and, counting the window focused already, would do nothing for an activation: the
        // window takes it at the click's time, once what waited for the user has shown (queued
        // just before); and again once the manager is done with the click.
        const unsigned long time = static_cast<const QInputEvent*>(event)->timestamp();
        QMetaObject::invokeMethod(this, [this, time] { keyboardToTheUser(time, Way::Click); }, Qt::QueuedConnection);
        QTimer::singleShot(ManagerHandsOverAtRestoreMs, this, [this, time] { keyboardToTheUser(time, Way::Click); });
        return true;
    }
    default:
        return false;
    }
}

void TrayReturn::windowStateChanged()
{
    if (!m_minimised || m_window->isMinimized())
        return;
    m_minimised = false;
    m_backOnScreen();
    if (m_settled) {
        // Restored from the manager's task list, window list or task switcher: by the user.
        userBack(Way::Restore);
        if (UserPresence* presence = UserPresence::instance())
            presence->cameBackByTheirHand();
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
    if (m_stage != Stage::BackWithoutUser || m_settled)
        return false;
    const QWindow* window = m_window->windowHandle();
    // The manager keeps the window minimised, in its task list: it restores it only on the user's
    // request (Qt tells no widget of it, whose state says minimised already). The keyboard it
    // hands the window from now on comes with that restore.
    if (m_minimised && DisplayServer::isKeptMinimised(eventType, message, window)) {
        m_settled = true;
        acceptFocus(true);
        return false;
    }
    if (m_returnedAt.elapsed() >= ManagerHandsOverMs)
        return false;
    // (The focus a manager gives on the user's press, before it passes the press on, is theirs.)
    if ((DisplayServer::isKeyboardGiven(eventType, message, window) || DisplayServer::isKeyboardOffered(eventType, message, window))
        && !DisplayServer::pointerButtonHeld()) {
        DisplayServer::giveKeyboardTo(m_keyboardBefore);
        return true;
    }
    return false;
}
