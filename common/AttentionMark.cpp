#include "common/AttentionMark.h"

#include "common/DisplayServer.h"
#include "common/UserPresence.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {
QPointer<AttentionMark> mark;
}  // namespace

AttentionMark* AttentionMark::instance()
{
    if (!mark && qobject_cast<QApplication*>(QCoreApplication::instance()))
        mark = new AttentionMark(QCoreApplication::instance());
    return mark;
}

AttentionMark::AttentionMark(QObject* parent)
    : QObject(parent)
{
    if (UserPresence* presence = UserPresence::instance())
        connect(presence, &UserPresence::cameBack, this, &AttentionMark::userBack);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AttentionMark::applicationStateChanged);
    qGuiApp->installNativeEventFilter(this);
}

AttentionMark::~AttentionMark()
{
    // (Made a child of the application, it may end after it.)
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void AttentionMark::ask(QWidget* widget, const QObject* waiter)
{
    QWidget* window = widget ? widget->window() : nullptr;
    AttentionMark* self = instance();
    if (!window || !self)
        return;
    if (waiter && !self->m_waiters.contains(waiter))
        self->m_waiters.append(waiter);
    QWindow* handle = window->windowHandle();
    if (DisplayServer::setDemandsAttention(handle, true)) {
        if (!self->m_marked.contains(handle)) {
            self->m_marked.append(handle);
            handle->installEventFilter(self);
        }
        return;
    }
    // Qt skips the alert of a window it counts active.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
        if (!self->m_due.contains(window))
            self->m_due.append(window);
        return;
    }
    QApplication::alert(window);
}

void AttentionMark::withdraw(const QObject* waiter)
{
    AttentionMark* self = mark;
    if (!self || !self->m_waiters.contains(waiter))
        return;
    self->m_waiters.removeAll(waiter);
    self->m_waiters.removeAll(nullptr);
    if (self->m_waiters.isEmpty())
        self->userBack();
}

void AttentionMark::userBack()
{
    m_due.clear();
    m_waiters.clear();
    const QList<QPointer<QWindow>> marked = std::exchange(m_marked, {});
    for (QWindow* window : marked) {
        if (window) {
            window->removeEventFilter(this);
            DisplayServer::setDemandsAttention(window, false);
        }
    }
}

bool AttentionMark::eventFilter(QObject* watched, QEvent* event)
{
    // A window the manager takes again (shown, restored, minimised by it, given the keyboard) may
    // have lost the mark with the manager's state of it, which a manager may drop when the window
    // is hidden, build anew when it maps it, or clear as it focuses it: it is asked of the
    // manager again.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Expose || type == QEvent::WindowStateChange || type == QEvent::FocusIn) && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (m_marked.contains(window))
            DisplayServer::setDemandsAttention(window, true);
    }
    return QObject::eventFilter(watched, event);
}

bool AttentionMark::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    // A manager that clears the urgency by itself (awesome, as it focuses a window).
    for (const QPointer<QWindow>& window : qAsConst(m_marked)) {
        if (window && DisplayServer::isUrgencyDropped(eventType, message, window))
            DisplayServer::setDemandsAttention(window, true);
    }
    return false;
}

void AttentionMark::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        // Not while the user counts as elsewhere all the same (a window the manager activated
        // without them); UserPresence says when they are back.
        UserPresence* presence = UserPresence::instance();
        if (!presence || !presence->away())
            userBack();
        return;
    }
    const QList<QPointer<QWidget>> due = std::exchange(m_due, {});
    for (QWidget* window : due) {
        if (window)
            QApplication::alert(window);
    }
}
