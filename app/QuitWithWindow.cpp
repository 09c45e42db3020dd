#include "app/QuitWithWindow.h"

#include "common/DisplayServer.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// The window manager's close of the top window (Alt+F4 given to it, a task bar's Close) while a
// modal dialog runs over it: Qt drops the close of a window a modal dialog blocks, so it is
// taken here from the X server's message and carried out as a quit signal's close is, which
// ends the dialog too.
class CloseWhileBlocked : public QObject, public QAbstractNativeEventFilter {
public:
    explicit CloseWhileBlocked(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        qApp->installNativeEventFilter(this);
    }
    ~CloseWhileBlocked() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (!m_window)
            return false;
        QWindow* window = m_window->windowHandle();
        QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || modal == window || !DisplayServer::isCloseRequest(eventType, message, window))
            return false;
        // Not from inside the platform's event handling.
        QTimer::singleShot(0, m_window, [window = m_window] {
            if (window)
                window->close();
        });
        return false;
    }

private:
    QPointer<QWidget> m_window;
};
}  // namespace

void endWithWindow(QWidget* window)
{
    QApplication::setQuitOnLastWindowClosed(false);
    new EndAtClose(window);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new CloseWhileBlocked(window);
}
