#include "app/QuitWithWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

namespace {
// Watches the top window alone. Its close handler may run events before it decides (the quit's
// wait, with the window still on the screen), and may refuse the close: so the close is handed
// to the window from here, and the verdict read once the handler is done. A check queued at the
// close would run inside that wait and find the window still there (a window manager's close)
// or already hidden (a quit from the tray), and end the program too early or never.
class EndAtClose : public QObject {
public:
    explicit EndAtClose(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::Close || m_handing)
            return false;
        m_handing = true;
        const QPointer<EndAtClose> self(this);
        // Through QObject: the widget's event() is not public.
        static_cast<QObject*>(m_window.data())->event(event);
        if (!self)
            return true;
        m_handing = false;
        // Accepted: Qt hides the window once this returns (a dialog's close hid it already).
        if (event->isAccepted())
            QCoreApplication::quit();
        return true;
    }

private:
    QPointer<QWidget> m_window;
    bool m_handing = false;
};
}  // namespace

void endWithWindow(QWidget* window)
{
    QApplication::setQuitOnLastWindowClosed(false);
    new EndAtClose(window);
}
