#include "app/QuitWithWindow.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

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
        // Atoms are the server's: a connection of our own names them as Qt's would.
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection)) {
            m_protocols = internAtom(connection, "WM_PROTOCOLS");
            m_deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
        }
        xcb_disconnect(connection);
        if (m_protocols != XCB_ATOM_NONE && m_deleteWindow != XCB_ATOM_NONE)
            qApp->installNativeEventFilter(this);
    }
    ~CloseWhileBlocked() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType != "xcb_generic_event_t" || !m_window)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        QWindow* window = m_window->windowHandle();
        QWindow* modal = QGuiApplication::modalWindow();
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_deleteWindow
            || !window || client->window != xcb_window_t(m_window->internalWinId()) || !modal || modal == window)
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
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
};
}  // namespace

void endWithWindow(QWidget* window)
{
    QApplication::setQuitOnLastWindowClosed(false);
    new EndAtClose(window);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new CloseWhileBlocked(window);
}
