#include "common/OwnedDialog.h"

#include "common/LanguageFile.h"
#include "common/PostMsg.h"
#include "common/ProgramName.h"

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

// On the screen, but the user works in another program: none of this program's windows has
// the keyboard.
bool userElsewhere(const QWidget* window)
{
    return window->isVisible() && QGuiApplication::applicationState() != Qt::ApplicationActive;
}
}  // namespace

// In the order they began to wait (GUI thread only).
QList<QPointer<OwnedDialog>> OwnedDialog::waitingForUser;

OwnedDialog::OwnedDialog(QWidget* parent)
    : QDialog(parent)
{
}

OwnedDialog::~OwnedDialog()
{
    waitingForUser.removeAll(this);
}

void OwnedDialog::userWentAway()
{
}

void OwnedDialog::setOpener(const QWidget* opener)
{
    m_opener = opener;
}

QWidget* OwnedDialog::owner() const
{
    return m_owner;
}

QWidget* OwnedDialog::currentOwner() const
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return modal;
    if (m_opener)
        return m_opener->window();
    QWidget* active = QApplication::activeWindow();
    return active != this ? active : nullptr;
}

void OwnedDialog::setVisible(bool visible)
{
    if (!visible) {
        if (m_waiting) {
            stopWaiting();
            // Not shown this time: QDialog would take this hide for a repeated one and leave
            // its exec() running.
            setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
        QDialog::setVisible(false);
        return;
    }
    if (m_waiting)
        return;
    if (isVisible()) {
        QDialog::setVisible(true);
        return;
    }
    m_owner = currentOwner();
    if (m_owner && (awayFromScreen(m_owner) || userElsewhere(m_owner))) {
        waitForOwner();
        return;
    }
    showOverOwner();
}

void OwnedDialog::waitForOwner()
{
    m_waiting = true;
    // Where it stands over the window; the window may come back elsewhere.
    m_offsetInOwner = testAttribute(Qt::WA_Moved) ? pos() - m_owner->mapToGlobal(QPoint(0, 0)) : QPoint();
    m_owner->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &OwnedDialog::showIfOwnerBack, Qt::QueuedConnection);
    if (userElsewhere(m_owner))
        waitForUser();
    else if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        QApplication::alert(m_owner);
}

void OwnedDialog::waitForUser()
{
    m_waitingForUser = true;
    waitingForUser.append(this);
    // The click into the window that brings the user back brings the dialog, and no control
    // under the pointer takes it.
    m_ownerWindow = m_owner->windowHandle();
    if (m_ownerWindow)
        m_ownerWindow->installEventFilter(this);
    // Until the window is active again.
    QApplication::alert(m_owner);
}

// The window is on the screen and the user in the program (back by the tray's show, a
// restore, a switch to its window): the dialog shows over it and takes the keyboard.
void OwnedDialog::showIfOwnerBack()
{
    if (!m_waiting || !m_owner || awayFromScreen(m_owner))
        return;
    if (userElsewhere(m_owner)) {
        // Back on the screen without the user (the tray went away): it waits for them.
        if (!m_waitingForUser)
            waitForUser();
        return;
    }
    showAfterWaiting();
}

void OwnedDialog::showAfterWaiting()
{
    const QPointer<QWidget> placedOver = m_owner;
    stopWaiting();
    if (placedOver && testAttribute(Qt::WA_Moved))
        move(placedOver->mapToGlobal(QPoint(0, 0)) + m_offsetInOwner);
    // Another dialog that waited with this one may have shown first: this one belongs to it.
    m_owner = currentOwner();
    showOverOwner();
}

void OwnedDialog::showOverOwner()
{
    create();
    if (QWindow* window = windowHandle())
        window->setTransientParent(m_owner ? m_owner->windowHandle() : nullptr);
    QDialog::setVisible(true);
}

void OwnedDialog::stopWaiting()
{
    m_waiting = false;
    m_waitingForUser = false;
    waitingForUser.removeAll(this);
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, &OwnedDialog::showIfOwnerBack);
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
    if (m_waiting && watched == m_owner
        && (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange
            || event->type() == QEvent::WindowActivate)) {
        // Once the owner's own show or activation is done, so that the window manager has it first.
        QTimer::singleShot(0, this, &OwnedDialog::showIfOwnerBack);
    } else if (m_waitingForUser && watched == m_ownerWindow && event->type() == QEvent::MouseButtonPress) {
        // The user is back by this click. Every dialog that waited for them on this window shows
        // now, in the order they came (each over the one before), and blocks the window, so the
        // click and its release reach no control.
        QWindow* clicked = m_ownerWindow;
        const QList<QPointer<OwnedDialog>> waiting = waitingForUser;
        OwnedDialog* last = nullptr;
        for (OwnedDialog* dialog : waiting) {
            if (dialog && dialog->m_waitingForUser && dialog->m_ownerWindow == clicked) {
                dialog->showAfterWaiting();
                last = dialog;
            }
        }
        if (last)
            last->activateWindow();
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
