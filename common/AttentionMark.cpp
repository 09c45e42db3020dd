#include "common/AttentionMark.h"

#include "common/DisplayServer.h"
#include "common/UserPresence.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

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
}

void AttentionMark::ask(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    AttentionMark* self = instance();
    if (!window || !self)
        return;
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

void AttentionMark::userBack()
{
    m_due.clear();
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
    // A window the manager takes again (shown, restored, minimised by it) may have lost the mark
    // with the manager's state of it, which a manager may drop when the window is hidden or build
    // anew when it maps it: it is asked of the manager again.
    if ((event->type() == QEvent::Expose || event->type() == QEvent::WindowStateChange) && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (m_marked.contains(window))
            DisplayServer::setDemandsAttention(window, true);
    }
    return QObject::eventFilter(watched, event);
}

void AttentionMark::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        userBack();
        return;
    }
    const QList<QPointer<QWidget>> due = std::exchange(m_due, {});
    for (QWidget* window : due) {
        if (window)
            QApplication::alert(window);
    }
}
