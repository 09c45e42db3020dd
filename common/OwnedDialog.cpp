#include "common/OwnedDialog.h"

#include "common/AttentionMark.h"
#include "common/DisplayServer.h"
#include "common/HeldSteps.h"
#include "common/LanguageFile.h"
#include "common/PostMsg.h"
#include "common/ProgramName.h"
#include "common/QuitGate.h"
#include "common/UserPresence.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {
// Not on the screen for the user: hidden after it was shown (in the tray), or minimised. A
// window never shown yet counts as there.
bool awayFromScreen(const QWidget* window)
{
    return (window->isHidden() && window->testAttribute(Qt::WA_WState_ExplicitShowHide)) || window->isMinimized();
}

// Shown, but not mapped yet: the window manager is still placing it.
bool notOnScreenYet(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && handle && !handle->isExposed();
}

// The window's top-left corner on the screen as Qt has it, and as the display server has it now.
QPoint qtCorner(const QWidget* window)
{
    return window->mapToGlobal(QPoint(0, 0));
}

QPoint realCorner(const QWidget* window)
{
    return DisplayServer::windowCorner(window->windowHandle()).value_or(qtCorner(window));
}

// The program's window under the dialogs that wait over it: the one a task bar shows.
QWidget* mainWindowOf(QWidget* owner)
{
    for (auto* dialog = qobject_cast<OwnedDialog*>(owner); dialog && dialog->owner(); dialog = qobject_cast<OwnedDialog*>(owner))
        owner = dialog->owner();
    return owner;
}
}  // namespace

// In the order they began to wait (GUI thread only).
QList<QPointer<OwnedDialog>> OwnedDialog::waitingForUser;

OwnedDialog::OwnedDialog(QWidget* parent)
    : QDialog(parent)
{
    UserPresence::instance();
}

OwnedDialog::~OwnedDialog()
{
    HeldSteps::leave(m_heldStep);
    waitingForUser.removeAll(this);
    AttentionMark::withdraw(this);
}

void OwnedDialog::userWentAway()
{
    if (UserPresence* presence = UserPresence::instance())
        presence->wentAway();
}

void OwnedDialog::setOpener(const QWidget* opener)
{
    m_opener = opener;
}

QWidget* OwnedDialog::owner() const
{
    return m_owner;
}

// The opener's window; where that is a dialog that has ended (or never showed), the window that
// dialog belonged to.
QWidget* OwnedDialog::openerWindow() const
{
    QWidget* window = m_opener ? m_opener->window() : nullptr;
    for (auto* dialog = qobject_cast<OwnedDialog*>(window); dialog && dialog != this && !dialog->isVisible() && !dialog->m_waiting;
         dialog = qobject_cast<OwnedDialog*>(window))
        window = dialog->owner();
    return window;
}

// The window the dialog's place is counted from: its opener's, else its owner.
QWidget* OwnedDialog::placedOver() const
{
    QWidget* opened = openerWindow();
    return opened ? opened : m_owner.data();
}

QWidget* OwnedDialog::currentOwner() const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return modal;
    if (QWidget* opened = openerWindow())
        return opened;
    QWidget* active = QApplication::activeWindow();
    return active != this ? active : nullptr;
}

OwnedDialog::Wait OwnedDialog::waitNeeded(QWidget* owner)
{
    if (!owner)
        return Wait::Nothing;
    const auto* dialog = qobject_cast<OwnedDialog*>(owner);
    if ((dialog && dialog->m_waiting) || awayFromScreen(owner) || notOnScreenYet(owner))
        return Wait::ForWindow;
    UserPresence* presence = UserPresence::instance();
    if (owner->isVisible() && presence && presence->away())
        return Wait::ForUser;
    return Wait::Nothing;
}

void OwnedDialog::setVisible(bool visible)
{
    if (!visible) {
        if (m_waiting || m_refused) {
            if (m_waiting)
                stopWaiting();
            m_refused = false;
            // Not shown this time: QDialog would take this hide for a repeated one and leave
            // its exec() running.
            setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
        HeldSteps::leave(m_heldStep);
        m_heldStep = -1;
        QDialog::setVisible(false);
        return;
    }
    if (m_waiting || m_refused)
        return;
    if (isVisible()) {
        QDialog::setVisible(true);
        return;
    }
    if (QuitGate::isShut()) {
        // Never shown: the exec() that showed it returns at once, as cancelled.
        m_refused = true;
        QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
        return;
    }
    // A modal run holds the GUI thread until the user answers: named for the quit's watcher.
    if (m_heldStep < 0 && (testAttribute(Qt::WA_ShowModal) || isModal()))
        m_heldStep = HeldSteps::enter(metaObject()->className());
    m_owner = currentOwner();
    const Wait wait = waitNeeded(m_owner);
    if (wait != Wait::Nothing) {
        waitForOwner(wait);
        return;
    }
    showOverOwner();
}

void OwnedDialog::waitForOwner(Wait wait)
{
    m_waiting = true;
    // Where it stands over the window it was placed over; the window may come back elsewhere.
    if (QWidget* over = placedOver(); over && testAttribute(Qt::WA_Moved))
        m_offsetInOwner = pos() - qtCorner(over);
    m_owner->installEventFilter(this);
    watchOwnerWindow();
    m_waitConnections << connect(qApp, &QGuiApplication::applicationStateChanged, this, &OwnedDialog::showIfOwnerBack,
                                 Qt::QueuedConnection);
    if (UserPresence* presence = UserPresence::instance())
        m_waitConnections << connect(presence, &UserPresence::cameBack, this, &OwnedDialog::showIfOwnerBack, Qt::QueuedConnection);
    if (auto* dialog = qobject_cast<OwnedDialog*>(m_owner.data())) {
        // The dialog it waits with may end without ever showing.
        m_waitConnections << connect(dialog, &QDialog::finished, this, &OwnedDialog::showIfOwnerBack, Qt::QueuedConnection);
        m_waitConnections << connect(dialog, &QObject::destroyed, this, &OwnedDialog::showIfOwnerBack, Qt::QueuedConnection);
        askForAttention();
        return;
    }
    if (wait == Wait::ForUser)
        waitForUser();
    else
        askForAttention();
}

void OwnedDialog::waitForUser()
{
    m_waitingForUser = true;
    waitingForUser.append(this);
    askForAttention();
}

// The program's window asks for attention until the user is back, where it waits for them or
// for the window (in the tray, minimised), not only for the window manager to map it.
void OwnedDialog::askForAttention()
{
    QWidget* window = mainWindowOf(m_owner);
    UserPresence* presence = UserPresence::instance();
    if (window && (awayFromScreen(window) || (presence && presence->away())))
        AttentionMark::ask(window, this);
}

// The owner's native window, watched for its mapping and for the click or key into it that
// brings the user back (which then brings the dialog, and reaches no control).
void OwnedDialog::watchOwnerWindow()
{
    QWindow* window = m_owner ? m_owner->windowHandle() : nullptr;
    if (window == m_ownerWindow)
        return;
    if (m_ownerWindow)
        m_ownerWindow->removeEventFilter(this);
    m_ownerWindow = window;
    if (window)
        window->installEventFilter(this);
}

// The window is on the screen and the user at the program (back by the tray's show, a
// restore, a switch to its window), or the dialog it waited with has shown: the dialog shows
// over it and takes the keyboard.
void OwnedDialog::showIfOwnerBack()
{
    if (!m_waiting)
        return;
    const auto* dialog = qobject_cast<OwnedDialog*>(m_owner.data());
    if (!m_owner || (dialog && !dialog->m_waiting && !dialog->isVisible())) {
        // The dialog it waited with ended without showing: it goes by that dialog's window now.
        stopWaiting();
        setVisible(true);
        return;
    }
    switch (waitNeeded(m_owner)) {
    case Wait::ForWindow:
        return;
    case Wait::ForUser:
        // Back on the screen without the user (the tray went away): it waits for them.
        if (!m_waitingForUser && !dialog)
            waitForUser();
        return;
    case Wait::Nothing: {
        // What waited for the user comes with the keyboard, as their return's click would give it.
        const bool userWaitedFor = m_waitingForUser;
        showAfterWaiting();
        if (userWaitedFor)
            takeKeyboard();
        return;
    }
    }
}

void OwnedDialog::showAfterWaiting()
{
    stopWaiting();
    // Another dialog that waited with this one may have shown first: this one belongs to it.
    m_owner = currentOwner();
    showOverOwner();
}

void OwnedDialog::showOverOwner()
{
    // Placed over its window: counted from where the window really is now.
    if (testAttribute(Qt::WA_Moved)) {
        if (QWidget* over = placedOver(); over && over != this) {
            const QPoint offset = m_offsetInOwner.value_or(pos() - qtCorner(over));
            const QPoint placed = realCorner(over) + offset;
            if (placed != pos())
                move(placed);
        }
    }
    m_offsetInOwner.reset();
    create();
    if (QWindow* window = windowHandle())
        window->setTransientParent(m_owner ? m_owner->windowHandle() : nullptr);
    QDialog::setVisible(true);
}

void OwnedDialog::takeKeyboard()
{
    // Asked of the platform (once the dialog is mapped) even where the window it stands over has
    // the keyboard: Qt counts a transient dialog of the active window active already, and
    // activateWindow() would do nothing.
    if (QWindow* window = windowHandle())
        window->requestActivate();
}

void OwnedDialog::stopWaiting()
{
    // Shown or ended: it waits no more (what shows takes the user's eye itself).
    AttentionMark::withdraw(this);
    m_waiting = false;
    m_waitingForUser = false;
    waitingForUser.removeAll(this);
    for (const QMetaObject::Connection& connection : qAsConst(m_waitConnections))
        disconnect(connection);
    m_waitConnections.clear();
    if (m_owner)
        m_owner->removeEventFilter(this);
    if (m_ownerWindow)
        m_ownerWindow->removeEventFilter(this);
    m_ownerWindow = nullptr;
}

bool OwnedDialog::event(QEvent* event)
{
    // Closed while it waits: QDialog would find nothing shown to reject.
    if (event->type() == QEvent::Close && m_waiting)
        reject();
    return QDialog::event(event);
}

bool OwnedDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_waiting)
        return QDialog::eventFilter(watched, event);
    if (watched == m_owner
        && (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange
            || event->type() == QEvent::WindowActivate)) {
        watchOwnerWindow();
        // Once the owner's own show or activation is done, so that the window manager has it first.
        QTimer::singleShot(0, this, &OwnedDialog::showIfOwnerBack);
    } else if (watched == m_ownerWindow && event->type() == QEvent::Expose) {
        QTimer::singleShot(0, this, &OwnedDialog::showIfOwnerBack);
    } else if (m_waitingForUser && watched == m_ownerWindow
               && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        // The user is back by this click or key. Every dialog that waited for them on this
        // window shows now, in the order they came (each over the one before), and blocks the
        // window, so the press and its release reach no control.
        QWindow* pressed = m_ownerWindow;
        const QList<QPointer<OwnedDialog>> waiting = waitingForUser;
        OwnedDialog* last = nullptr;
        for (OwnedDialog* dialog : waiting) {
            if (dialog && dialog->m_waitingForUser && dialog->m_ownerWindow == pressed) {
                dialog->showAfterWaiting();
                last = dialog;
            }
        }
        if (last)
            last->takeKeyboard();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace {
// "<heading> - <program>", or the program's name alone without a heading.
QString dialogWindowName(const QString& heading)
{
    const QString program = QString::fromLatin1(ProgramName);
    return heading.isEmpty() ? program : heading + QStringLiteral(" - ") + program;
}
}  // namespace

void OwnedDialog::nameWindowAfter(const QString& section, const QString& element)
{
    if (m_nameSection.isEmpty())
        connect(PostMsg::instance(), &PostMsg::SigChangeLanguage, this, &OwnedDialog::applyWindowName);
    m_nameSection = section;
    m_nameElement = element;
    applyWindowName(currentLanguageIndex());
}

void OwnedDialog::applyWindowName(int languageIndex)
{
    QString heading;
    loadLanguageSection(languageIndex, m_nameSection, {m_nameElement},
                        [&heading](const QString&, const QString& text) { heading = text.simplified(); });
    setWindowTitle(dialogWindowName(heading));
}
