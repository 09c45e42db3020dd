#include "common/DisplayServer.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#ifdef KAVRO_HAVE_XCB
#include <QX11Info>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#endif

namespace DisplayServer {

#ifdef KAVRO_HAVE_XCB
namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The reply of a request; an error (a window gone meanwhile) is dropped here, not handed to Qt
// as an event (it would print it).
template <typename Reply, typename Cookie>
ReplyPointer<Reply> replyOf(Reply* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* connection,
                            Cookie cookie)
{
    xcb_generic_error_t* error = nullptr;
    ReplyPointer<Reply> answer(reply(connection, cookie, &error), &std::free);
    std::free(error);
    return answer;
}

// Qt's own connection to its X server (the one `-display` names): what is asked here comes
// after every request Qt made before it. Qt owns it; it is never closed here.
struct XServer {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t managerCheck = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
    xcb_atom_t takeFocus = XCB_ATOM_NONE;
};

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const auto atom = replyOf(xcb_intern_atom_reply, connection,
                              xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Null where Qt runs on no X server (its Wayland plugin, offscreen).
XServer* xServer()
{
    static XServer server;
    if (!qGuiApp || !QX11Info::isPlatformX11())
        return nullptr;
    xcb_connection_t* connection = QX11Info::connection();
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;
    // The names are the server's: asked again only for another connection (a new application).
    if (connection != server.connection) {
        server = XServer{};
        server.connection = connection;
        server.root = xcb_window_t(QX11Info::appRootWindow());
        server.managerCheck = atomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
        server.activeWindow = atomNamed(connection, "_NET_ACTIVE_WINDOW");
        server.protocols = atomNamed(connection, "WM_PROTOCOLS");
        server.deleteWindow = atomNamed(connection, "WM_DELETE_WINDOW");
        server.takeFocus = atomNamed(connection, "WM_TAKE_FOCUS");
    }
    return &server;
}

// The window `window`'s property `property` names (0 for none).
xcb_window_t windowProperty(const XServer& server, xcb_window_t window, xcb_atom_t property)
{
    if (property == XCB_ATOM_NONE)
        return 0;
    const auto reply = replyOf(xcb_get_property_reply, server.connection,
                               xcb_get_property(server.connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1));
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The running window manager's own window, 0 where none runs. A manager that ended leaves its
// property on the root window, naming a window that is gone (or another client's by now).
xcb_window_t managerWindow(const XServer& server)
{
    const xcb_window_t check = windowProperty(server, server.root, server.managerCheck);
    return check && windowProperty(server, check, server.managerCheck) == check ? check : 0;
}

bool ownWindow(xcb_window_t id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (const QWindow* window : windows) {
        // Only windows that exist natively: winId() would make the others.
        if (window->handle() && window->winId() == id)
            return true;
    }
    return false;
}

KeyboardHolder holderOn(const XServer& server)
{
    const auto focus = replyOf(xcb_get_input_focus_reply, server.connection, xcb_get_input_focus(server.connection));
    if (!focus)
        return {};
    const xcb_window_t window = focus->focus;
    if (window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && window != server.root) {
        if (ownWindow(window))
            return {Keyboard::ThisProgram, window};
    }
    const xcb_window_t manager = managerWindow(server);
    if (!manager) {
        if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == server.root)
            return {Keyboard::Nobody, 0};
        return {Keyboard::OtherProgram, window};
    }
    // The manager's own windows (its check window, the window it gives the keyboard to where the
    // window it focuses refuses it, as awesome and mutter have) come from its connection: their
    // ids share its resource base.
    const uint32_t idMask = xcb_get_setup(server.connection)->resource_id_mask;
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == server.root
        || (window & ~idMask) == (manager & ~idMask))
        return {Keyboard::KeptByManager, 0, windowProperty(server, server.root, server.activeWindow) == 0};
    return {Keyboard::OtherProgram, window};
}

// Watches the pointer leave the program's windows (see keyboardFollowsPointerWithoutManager()).
class PointerLeaveWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_LEAVE_NOTIFY)
            return false;
        const auto* leave = static_cast<const xcb_leave_notify_event_t*>(message);
        if (leave->mode == XCB_NOTIFY_MODE_NORMAL && leave->detail != XCB_NOTIFY_DETAIL_INFERIOR)
            pointerLeft(leave->time);
        return false;
    }

private:
    static void pointerLeft(xcb_timestamp_t time)
    {
        const XServer* server = xServer();
        if (!server || QGuiApplication::modalWindow() || holderOn(*server).who != Keyboard::ThisProgram
            || managerWindow(*server))
            return;
        // Into another of the program's windows (a dialog over the window): the keyboard stays.
        const auto pointer = replyOf(xcb_query_pointer_reply, server->connection,
                                     xcb_query_pointer(server->connection, server->root));
        if (!pointer || (pointer->child && ownWindow(pointer->child)))
            return;
        xcb_set_input_focus(server->connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, time);
        xcb_flush(server->connection);
    }
};

// The X event a native event Qt passes to its filters is, for a window that exists natively;
// null otherwise.
const xcb_generic_event_t* xEvent(const QByteArray& eventType, const void* message, const QWindow* window)
{
    if (eventType != "xcb_generic_event_t" || !message || !window || !window->handle())
        return nullptr;
    return static_cast<const xcb_generic_event_t*>(message);
}

// The same, where it is an X event of `type` (whose struct is `Event`).
template <typename Event>
const Event* xEventOf(uint8_t type, const QByteArray& eventType, const void* message, const QWindow* window)
{
    const xcb_generic_event_t* any = xEvent(eventType, message, window);
    return any && (any->response_type & 0x7f) == type ? reinterpret_cast<const Event*>(any) : nullptr;
}

}  // namespace
#endif

KeyboardHolder keyboardHolder()
{
#ifdef KAVRO_HAVE_XCB
    const XServer* server = xServer();
    return server ? holderOn(*server) : KeyboardHolder{};
#else
    return {};
#endif
}

bool windowManagerRuns()
{
#ifdef KAVRO_HAVE_XCB
    const XServer* server = xServer();
    return !server || managerWindow(*server);
#else
    return true;
#endif
}

bool mapsEveryWindowWithTheKeyboard()
{
#ifdef KAVRO_HAVE_XCB
    if (const XServer* server = xServer()) {
        const xcb_window_t manager = managerWindow(*server);
        if (!manager)
            return false;
        const xcb_atom_t name = atomNamed(server->connection, "_NET_WM_NAME");
        const xcb_atom_t utf8 = atomNamed(server->connection, "UTF8_STRING");
        const auto reply = replyOf(xcb_get_property_reply, server->connection,
                                   xcb_get_property(server->connection, 0, manager, name, utf8, 0, 16));
        if (!reply || reply->type != utf8 || reply->format != 8)
            return false;
        const QByteArray said(static_cast<const char*>(xcb_get_property_value(reply.get())),
                              xcb_get_property_value_length(reply.get()));
        return said == "wlroots wm";
    }
#endif
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && qEnvironmentVariableIsSet("SWAYSOCK");
}

void keyboardFollowsPointerWithoutManager()
{
#ifdef KAVRO_HAVE_XCB
    static PointerLeaveWatch watch;
    static bool installed = false;
    if (!installed && qGuiApp && xServer()) {
        installed = true;
        qGuiApp->installNativeEventFilter(&watch);
    }
#endif
}

std::optional<QPoint> windowCorner(const QWindow* window)
{
#ifdef KAVRO_HAVE_XCB
    XServer* server = xServer();
    if (!server || !window || !window->handle())
        return std::nullopt;
    const auto corner = replyOf(xcb_translate_coordinates_reply, server->connection,
                                xcb_translate_coordinates(server->connection, xcb_window_t(window->winId()), server->root, 0, 0));
    if (!corner || !corner->same_screen)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatio();
    return QPoint(qRound(corner->dst_x / ratio), qRound(corner->dst_y / ratio));
#else
    Q_UNUSED(window)
    return std::nullopt;
#endif
}

namespace {

enum class Protocol { DeleteWindow, TakeFocus };

// Whether a native event is the window manager's WM_PROTOCOLS message `protocol` to `window`.
bool isProtocolMessage(const QByteArray& eventType, const void* message, const QWindow* window, Protocol protocol)
{
#ifdef KAVRO_HAVE_XCB
    const xcb_generic_event_t* event = xEvent(eventType, message, window);
    if (!event || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const XServer* server = xServer();
    if (!server)
        return false;
    const xcb_atom_t wanted = protocol == Protocol::DeleteWindow ? server->deleteWindow : server->takeFocus;
    if (server->protocols == XCB_ATOM_NONE || wanted == XCB_ATOM_NONE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    return client->format == 32 && client->type == server->protocols && client->data.data32[0] == wanted
           && client->window == xcb_window_t(window->winId());
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(window)
    Q_UNUSED(protocol)
    return false;
#endif
}

}  // namespace

bool isCloseRequest(const QByteArray& eventType, const void* message, const QWindow* window)
{
    return isProtocolMessage(eventType, message, window, Protocol::DeleteWindow);
}

bool isKeyboardOffered(const QByteArray& eventType, const void* message, const QWindow* window)
{
    return isProtocolMessage(eventType, message, window, Protocol::TakeFocus);
}

#ifdef KAVRO_HAVE_XCB
namespace {

// WM_HINTS: flags, input, initial state, icon pixmap, icon window, icon x, icon y, icon mask,
// window group; the urgency is a bit of the flags.
constexpr int HintsWords = 9;
constexpr uint32_t StateFlag = 1u << 1;
constexpr uint32_t UrgencyFlag = 1u << 8;
constexpr uint32_t NormalState = 1;
constexpr uint32_t IconicState = 3;

// The window's WM_STATE (0, withdrawn, where the manager set none).
uint32_t wmStateOf(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t wmState = atomNamed(connection, "WM_STATE");
    const auto reply = replyOf(xcb_get_property_reply, connection, xcb_get_property(connection, 0, window, wmState, wmState, 0, 1));
    if (!reply || reply->type != wmState || xcb_get_property_value_length(reply.get()) < int(sizeof(uint32_t)))
        return 0;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

// Whether the window manager keeps `window` (normal or iconic): its WM_STATE says so, not
// withdrawn (0).
bool managed(xcb_connection_t* connection, xcb_window_t window)
{
    return wmStateOf(connection, window) != 0;
}

// The window's WM_HINTS as it has them (all zero where it has none).
std::vector<uint32_t> hintsOf(xcb_connection_t* connection, xcb_window_t window)
{
    std::vector<uint32_t> hints(HintsWords, 0);
    const auto reply = replyOf(xcb_get_property_reply, connection,
                               xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, HintsWords));
    if (reply && reply->type == XCB_ATOM_WM_HINTS && reply->format == 32) {
        const int words = std::min(HintsWords, xcb_get_property_value_length(reply.get()) / int(sizeof(uint32_t)));
        const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        std::copy(first, first + words, hints.begin());
    }
    return hints;
}

bool urgent(xcb_connection_t* connection, xcb_window_t window)
{
    return hintsOf(connection, window)[0] & UrgencyFlag;
}

// The client's own property, which the manager only reads (awesome clears it when it focuses).
void setUrgency(xcb_connection_t* connection, xcb_window_t window, bool on)
{
    std::vector<uint32_t> hints = hintsOf(connection, window);
    const uint32_t flags = on ? hints[0] | UrgencyFlag : hints[0] & ~UrgencyFlag;
    if (flags == hints[0])
        return;
    hints[0] = flags;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, HintsWords,
                        hints.data());
}

}  // namespace
#endif

bool setDemandsAttention(const QWindow* window, bool demands)
{
#ifdef KAVRO_HAVE_XCB
    XServer* server = xServer();
    if (!server || !window || !window->handle())
        return false;
    xcb_connection_t* connection = server->connection;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t attention = atomNamed(connection, "_NET_WM_STATE_DEMANDS_ATTENTION");
    if (state == XCB_ATOM_NONE || attention == XCB_ATOM_NONE)
        return false;
    if (managed(connection, id)) {
        // Asked of the manager, which keeps the property and shows the mark.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = demands ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        message.data.data32[1] = attention;
        message.data.data32[3] = 1;  // from an application
        xcb_send_event(connection, 0, server->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        // A window no manager keeps (hidden, or none runs) carries it in its own property, which
        // Qt keeps at its next show and the manager reads at the map.
        const auto reply = replyOf(xcb_get_property_reply, connection,
                                   xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64));
        std::vector<xcb_atom_t> atoms;
        if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            atoms.assign(first, first + xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t)));
        }
        atoms.erase(std::remove(atoms.begin(), atoms.end(), attention), atoms.end());
        if (demands)
            atoms.push_back(attention);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                            atoms.data());
    }
    // The ICCCM's urgency too: the one some managers read (sway's under XWayland, awesome).
    setUrgency(connection, id, demands);
    // Done before Qt's next request on the window (its show reads the properties).
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return true;
#else
    Q_UNUSED(window)
    Q_UNUSED(demands)
    return false;
#endif
}

bool isKeyboardGiven(const QByteArray& eventType, const void* message, const QWindow* window)
{
#ifdef KAVRO_HAVE_XCB
    const auto* event = xEventOf<xcb_focus_in_event_t>(XCB_FOCUS_IN, eventType, message, window);
    return event && event->event == xcb_window_t(window->winId())
           && event->mode == XCB_NOTIFY_MODE_NORMAL && event->detail != XCB_NOTIFY_DETAIL_POINTER;
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(window)
    return false;
#endif
}

void giveKeyboardTo(unsigned long window)
{
#ifdef KAVRO_HAVE_XCB
    XServer* server = xServer();
    if (!server)
        return;
    const xcb_window_t to = window ? xcb_window_t(window) : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT);
    // Refused (BadMatch) where the window went meanwhile: the reply's error is dropped.
    std::free(xcb_request_check(server->connection,
                                xcb_set_input_focus_checked(server->connection, XCB_INPUT_FOCUS_POINTER_ROOT, to, XCB_CURRENT_TIME)));
#else
    Q_UNUSED(window)
#endif
}

bool isUrgencyDropped(const QByteArray& eventType, const void* message, const QWindow* window)
{
#ifdef KAVRO_HAVE_XCB
    const auto* event = xEventOf<xcb_property_notify_event_t>(XCB_PROPERTY_NOTIFY, eventType, message, window);
    const XServer* server = xServer();
    return event && server && event->window == xcb_window_t(window->winId()) && event->atom == XCB_ATOM_WM_HINTS
           && !urgent(server->connection, event->window);
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(window)
    return false;
#endif
}

unsigned long systemTrayOwner()
{
#ifdef KAVRO_HAVE_XCB
    XServer* server = xServer();
    if (!server)
        return 0;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(QX11Info::appScreen());
    const xcb_atom_t selection = atomNamed(server->connection, name.constData());
    if (selection == XCB_ATOM_NONE)
        return 0;
    const auto owner = replyOf(xcb_get_selection_owner_reply, server->connection,
                               xcb_get_selection_owner(server->connection, selection));
    return owner ? owner->owner : 0;
#else
    return 0;
#endif
}

bool pointerButtonHeld()
{
#ifdef KAVRO_HAVE_XCB
    XServer* server = xServer();
    if (!server)
        return false;
    const auto pointer = replyOf(xcb_query_pointer_reply, server->connection, xcb_query_pointer(server->connection, server->root));
    constexpr uint16_t Buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3
                                 | XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
    return pointer && (pointer->mask & Buttons);
#else
    return false;
#endif
}

bool takeKeyboard(const QWindow* window, unsigned long time)
{
#ifdef KAVRO_HAVE_XCB
    XServer* server = xServer();
    if (!server || !window || !window->handle())
        return false;
    xcb_generic_error_t* error = xcb_request_check(
        server->connection, xcb_set_input_focus_checked(server->connection, XCB_INPUT_FOCUS_PARENT,
                                                        xcb_window_t(window->winId()), xcb_timestamp_t(time)));
    std::free(error);
    return !error;
#else
    Q_UNUSED(window)
    Q_UNUSED(time)
    return false;
#endif
}

bool isKeptMinimised(const QByteArray& eventType, const void* message, const QWindow* window)
{
#ifdef KAVRO_HAVE_XCB
    const auto* event = xEventOf<xcb_property_notify_event_t>(XCB_PROPERTY_NOTIFY, eventType, message, window);
    const XServer* server = xServer();
    return event && server && event->window == xcb_window_t(window->winId()) && event->state == XCB_PROPERTY_NEW_VALUE
           && event->atom == atomNamed(server->connection, "WM_STATE") && wmStateOf(server->connection, event->window) == IconicState;
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(window)
    return false;
#endif
}

unsigned long lastEventTime()
{
#ifdef KAVRO_HAVE_XCB
    return xServer() ? QX11Info::appTime() : 0;
#else
    return 0;
#endif
}

void takeKeyboardOffers(const QWindow* window, bool take)
{
#ifdef KAVRO_HAVE_XCB
    XServer* server = xServer();
    if (!server || !window || !window->handle() || server->protocols == XCB_ATOM_NONE || server->takeFocus == XCB_ATOM_NONE)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const auto reply = replyOf(xcb_get_property_reply, server->connection,
                               xcb_get_property(server->connection, 0, id, server->protocols, XCB_ATOM_ATOM, 0, 32));
    std::vector<xcb_atom_t> protocols;
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        protocols.assign(first, first + xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t)));
    }
    const auto offer = std::find(protocols.begin(), protocols.end(), server->takeFocus);
    if (take == (offer != protocols.end()))
        return;
    if (take)
        protocols.push_back(server->takeFocus);
    else
        protocols.erase(offer);
    xcb_change_property(server->connection, XCB_PROP_MODE_REPLACE, id, server->protocols, XCB_ATOM_ATOM, 32,
                        uint32_t(protocols.size()), protocols.data());
#else
    Q_UNUSED(window)
    Q_UNUSED(take)
#endif
}

void mapNormallyNextTime(const QWindow* window)
{
#ifdef KAVRO_HAVE_XCB
    XServer* server = xServer();
    if (!server || !window || !window->handle())
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    std::vector<uint32_t> hints = hintsOf(server->connection, id);
    if ((hints[0] & StateFlag) && hints[2] == NormalState)
        return;
    hints[0] |= StateFlag;
    hints[2] = NormalState;
    xcb_change_property(server->connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, HintsWords,
                        hints.data());
#else
    Q_UNUSED(window)
#endif
}

}  // namespace DisplayServer
