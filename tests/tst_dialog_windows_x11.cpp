// The program's dialogs on a real X server under a window manager (Xvfb and openbox, or the
// one named by --window-manager: xfwm4, fluxbox, icewm, awesome, i3, kwin_x11, mutter, metacity,
// marco, or none; started by this test, and every case is skipped with the reason where they
// cannot start): a dialog goes with its window when the window is minimised and restored, takes
// the keyboard on a click after another program had it, and closes under the pointer without an
// X error; a load the user did not ask for neither ends the program in the tray nor takes the
// keyboard from another program; a dialog over a waiting one waits with it; the start's notice
// shows centred over the window, also where no window manager hands out the keyboard; the window
// comes back when the tray that holds it goes away, leaving the keyboard where it is, asking for
// attention and taking the user for elsewhere, and every way the user brings it back gives them
// the keyboard; under sway's manager it waits in a desktop notice instead; what waits asks for
// attention; the windows carry the program's icon; the window manager's close of the window ends
// the program.
#include "ShellTestSupport.h"

#include "common/DialogFrame.h"
#include "common/DisplayServer.h"
#include "common/MessageFilter.h"
#include "common/ProgramWaits.h"
#include "common/UserPresence.h"
#include "device/SharedFlags.h"
#include "dialogs/LeftButtonOnly.h"
#include "dialogs/Progress.h"
#include "dialogs/QuestiondialogB.h"
#include "pages/macro/QuestionDialog.h"
#include "pages/settings/Match.h"
#include "device/Worker.h"
#include "shell/Dialog.h"
#include "shell/DialogChange.h"
#include "shell/DialogMain.h"
#include "shell/TrayIcon.h"
#include "shell/UpDataParam.h"
#include "support/ChildProcess.h"
#include "support/EventHook.h"
#include "support/HidSimScript.h"
#include "support/HubRecorder.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramDriver.h"
#include "support/ProcessCost.h"
#include "support/ProgramWorld.h"
#include "support/StatusNotifierStandIn.h"
#include "support/WindowClick.h"

#include "app/QuitWithWindow.h"
#include "common/ProgramWaits.h"

#include "HIDUsbControl.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QSystemTrayIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace shelltest;

namespace {

// Started before the application exists, so plain processes rather than QProcess. Open
// descriptors are inherited (Xvfb writes its display number into one). Each in a process group
// of its own, which stop() ends whole (a window manager started through its session bus), and
// killed by the kernel where this test ends without its clean-up (killed at a time-out, or
// crashed). Standard output goes to `output` where one is given.
pid_t spawn(std::vector<std::string> args, int output = -1)
{
    static const bool withDeathSignal = !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
    if (withDeathSignal)
        args.insert(args.begin(), {"setpriv", "--pdeathsig", "KILL", "--"});
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed ? 0 : pid;
}

// Waits up to `ms` for a spawned process to end, and leaves it unreaped: until stop() or
// finish() reaps it, its process group cannot be taken by another. True once it has ended.
bool endsWithin(pid_t pid, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        siginfo_t info{};
        const int looked = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((looked != 0 && errno != EINTR) || info.si_pid == pid)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A helper told to end has this long before it is killed.
constexpr int EndGraceMs = 2000;

// Ends a spawned process and whatever it started in its group: SIGTERM, then SIGKILL for what
// is left after a short grace. Never waits without a bound (a window manager that hangs in its
// own exit must not hold the test past its cases).
void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    endsWithin(pid, EndGraceMs);
    kill(-pid, SIGKILL);
    if (endsWithin(pid, EndGraceMs))
        waitpid(pid, nullptr, 0);
}

// The wait status of a spawned helper that ends by itself (xdotool, xprop), or -1 where it did
// not end within `ms` and was stopped.
int finish(pid_t pid, int ms)
{
    if (pid <= 0)
        return -1;
    if (!endsWithin(pid, ms)) {
        stop(pid);
        return -1;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? status : -1;
}

// A helper's single task (a click, a look at a property) that takes longer has hung.
constexpr int HelperTaskMs = 20000;

// `content` written to `path`; the path, for a command line.
std::string fileWith(const QString& path, const QByteArray& content)
{
    writeFile(path, content);
    return path.toStdString();
}

// Xvfb on a free display: its name (":N"), empty where it did not start; `server` is its
// process (0 where there is no Xvfb). It never resets: by default the server resets when its
// last client leaves, and drops whoever connects meanwhile (a window manager starting while a
// look at the server ends, which then exits).
std::string startXvfb(pid_t* server)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    *server = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                     "-noreset"});
    close(pipeFds[1]);
    std::string display;
    if (*server) {
        // (Within half a minute on a loaded machine.)
        pollfd wait{pipeFds[0], POLLIN, 0};
        char text[16] = {};
        if (poll(&wait, 1, 30000) == 1) {
            const ssize_t got = read(pipeFds[0], text, sizeof text - 1);
            if (got > 0)
                display = ":" + std::to_string(std::atoi(text));
        }
    }
    close(pipeFds[0]);
    return display;
}

// A connection of the test's own to the X server in DISPLAY: what the window manager keeps on
// the windows, and what a task bar or pager sends it.
class XConnection {
public:
    XConnection()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~XConnection() { xcb_disconnect(m_connection); }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool usable() const { return !xcb_connection_has_error(m_connection); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // The 32-bit values of `property` on `window` (none where it has none, or another format).
    std::vector<uint32_t> values(xcb_window_t window, const char* property)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(property), XCB_ATOM_ANY, 0, 64), nullptr);
        std::vector<uint32_t> found;
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            found.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return found;
    }

    // A client message of `type` about `window`: to the window itself, or with `toRoot` to the
    // root window, where the window manager takes it. True once the server took it.
    bool send(xcb_window_t window, const char* type, const std::vector<uint32_t>& data, bool toRoot)
    {
        if (!usable())
            return false;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(type);
        for (size_t i = 0; i < data.size() && i < 5; ++i)
            message.data.data32[i] = data[i];
        const uint32_t mask = toRoot ? XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
                                     : XCB_EVENT_MASK_NO_EVENT;
        return !xcb_request_check(m_connection, xcb_send_event_checked(m_connection, 0, toRoot ? root() : window, mask,
                                                                        reinterpret_cast<const char*>(&message)));
    }

    // The keyboard given to `window`, as a window manager gives it. True once the server took it.
    bool focus(xcb_window_t window)
    {
        return usable()
               && !xcb_request_check(m_connection, xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window,
                                                                                 XCB_CURRENT_TIME));
    }

private:
    xcb_connection_t* m_connection;
};

// A window manager runs once its check window says so, as EWMH has it: the root window names it
// (_NET_SUPPORTING_WM_CHECK) and it names itself. (Not every manager takes the WM_S0 selection:
// fluxbox and awesome do not.)
bool managerChecksIn()
{
    XConnection x;
    if (!x.usable())
        return false;
    const std::vector<uint32_t> named = x.values(x.root(), "_NET_SUPPORTING_WM_CHECK");
    if (named.empty() || !named.front())
        return false;
    const std::vector<uint32_t> itself = x.values(named.front(), "_NET_SUPPORTING_WM_CHECK");
    return !itself.empty() && itself.front() == named.front();
}

// ICCCM's WM_STATE of `window`, which the window manager sets once it has taken the window
// (NormalState, IconicState); -1 where it has not.
constexpr int NormalState = 1;
constexpr int IconicState = 3;
int managedState(WId window)
{
    XConnection x;
    const std::vector<uint32_t> state = x.usable() ? x.values(xcb_window_t(window), "WM_STATE") : std::vector<uint32_t>();
    return state.empty() ? -1 : int(state.front());
}

// As a task bar or pager asks the window manager to bring a window to the user (a click on its
// entry): restored where it is minimised, raised and given the keyboard.
bool activateAsTaskBar(WId window)
{
    XConnection x;
    return x.send(xcb_window_t(window), "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0}, true);
}

// What a Wayland compositor's X window manager shows the X clients while a Wayland program has
// the keyboard, and no more: its check window named on the root window and on itself
// (_NET_SUPPORTING_WM_CHECK), a window of its own beside it, no active window, and the input
// focus where it puts it (None, the pointer's root, its own window). It manages no window:
// the program's windows map where they ask, and take the keyboard as without a manager.
class StandInManager {
public:
    enum class Focus { None, PointerRoot, CheckWindow, OwnWindow };

    StandInManager()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_checkAtom = atom("_NET_SUPPORTING_WM_CHECK");
        // Both mapped, off the screen (a focus needs a viewable window), as a compositor keeps
        // its own.
        m_check = window();
        m_own = window();
        setRunning(true);
        property(m_root, m_checkAtom, m_check);
        m_activeAtom = atom("_NET_ACTIVE_WINDOW");
        nameActive(XCB_NONE);
        m_running = sync();
    }
    ~StandInManager() { xcb_disconnect(m_connection); }

    bool running() const { return m_running; }

    // A manager that ended leaves the root window's property naming a window that no longer
    // says it is one.
    void setRunning(bool running)
    {
        if (running)
            property(m_check, m_checkAtom, m_check);
        else
            xcb_delete_property(m_connection, m_check, m_checkAtom);
        sync();
    }

    // The name the manager gives itself on its check window (_NET_WM_NAME; none for empty).
    void nameAs(const QByteArray& name)
    {
        const xcb_atom_t wmName = atom("_NET_WM_NAME");
        if (name.isEmpty())
            xcb_delete_property(m_connection, m_check, wmName);
        else
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_check, wmName, atom("UTF8_STRING"), 8,
                                uint32_t(name.size()), name.constData());
        sync();
    }

    // The window the manager names active (_NET_ACTIVE_WINDOW; none while a Wayland program has
    // the keyboard).
    void nameActive(WId window)
    {
        property(m_root, m_activeAtom, xcb_window_t(window));
        sync();
    }

    // The keyboard given as the compositor gives it when a Wayland program takes it.
    bool focus(Focus where)
    {
        return !xcb_request_check(m_connection, xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                                                                              focusWindow(where), XCB_CURRENT_TIME));
    }

    // The X focus is still where the compositor put it.
    bool hasFocus(Focus where)
    {
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const bool there = reply && reply->focus == focusWindow(where);
        std::free(reply);
        return there;
    }

private:
    xcb_window_t focusWindow(Focus where) const
    {
        return where == Focus::None          ? xcb_window_t(XCB_NONE)
               : where == Focus::PointerRoot ? xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT)
               : where == Focus::CheckWindow ? m_check
                                             : m_own;
    }
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }
    xcb_window_t window()
    {
        const xcb_window_t id = xcb_generate_id(m_connection);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, m_root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_map_window(m_connection, id);
        return id;
    }
    void property(xcb_window_t on, xcb_atom_t name, xcb_window_t value)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, on, name, XCB_ATOM_WINDOW, 32, 1, &value);
    }
    bool sync()
    {
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        std::free(reply);
        return reply != nullptr;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_checkAtom = XCB_ATOM_NONE;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    xcb_window_t m_check = 0;
    xcb_window_t m_own = 0;
    bool m_running = false;
};

// The stand-in manager of this run, where it runs under one.
StandInManager* standInManager = nullptr;

// A session bus of the test's own (dbus-daemon), named in DBUS_SESSION_BUS_ADDRESS; 0 where
// none starts.
pid_t startSessionBus()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 0;
    const pid_t daemon = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=" + std::to_string(pipeFds[1])});
    close(pipeFds[1]);
    std::string address;
    pollfd wait{pipeFds[0], POLLIN, 0};
    char text[512] = {};
    if (daemon && poll(&wait, 1, 10000) == 1) {
        const ssize_t got = read(pipeFds[0], text, sizeof text - 1);
        if (got > 0)
            address = QByteArray(text, int(got)).trimmed().toStdString();
    }
    close(pipeFds[0]);
    if (address.empty()) {
        stop(daemon);
        return 0;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return daemon;
}

// awesome's own configuration without the tray on its bar.
QByteArray awesomeWithoutTray()
{
    QFile own(QStringLiteral("/etc/xdg/awesome/rc.lua"));
    if (!own.open(QIODevice::ReadOnly))
        return {};
    return own.readAll().replace("wibox.widget.systray(),", "");
}

// icewm keeps its own tray on its task bar (--own-tray).
extern bool managersOwnTray;

// The window manager's process, while one runs (also where it ended since).
pid_t managerProcess = 0;

// A window manager starts within this, on a loaded two-core machine.
constexpr int ManagerStartMs = 60000;

// Xvfb on a free display and a window manager on it (openbox, xfwm4 on its defaults with the
// session bus its settings need, fluxbox, icewm, awesome or i3, in a home of its own; the stand-in
// of an XWayland manager; or none); on success DISPLAY names the display and Qt is to use it.
// `unavailable` says why not otherwise.
class XServerWithManager {
public:
    explicit XServerWithManager(const std::string& manager)
    {
        const std::string display = startXvfb(&m_server);
        if (display.empty()) {
            if (m_server)
                failed = "Xvfb is installed but did not start";
            else
                unavailable = "no Xvfb (scripts/deps installs it)";
            return;
        }
        setenv("DISPLAY", display.c_str(), 1);
        // "none": the bare server, as a kiosk or a display-less run has it.
        if (manager == "none") {
            useServer();
            return;
        }
        if (manager == "stand-in") {
            m_standIn = std::make_unique<StandInManager>();
            if (!m_standIn->running()) {
                failed = "the stand-in window manager could not start";
                return;
            }
            standInManager = m_standIn.get();
            useServer();
            return;
        }
        std::vector<std::string> command;
        if (manager == "openbox")
            command = {"openbox", "--sm-disable"};
        else if (manager == "xfwm4")
            command = {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"};
        // Their own trays off (a tray that goes is trayer, started by the case), their task bars
        // kept: fluxbox's toolbar, icewm's task bar, awesome's own configuration's bar.
        // (Fluxbox puts its whole default configuration in place where it finds none of its
        // version.)
        else if (manager == "fluxbox" && QDir(m_home.path()).mkpath(QStringLiteral(".fluxbox")))
            command = {"fluxbox", "-rc",
                       fileWith(m_home.filePath(QStringLiteral(".fluxbox/init")),
                                "session.configVersion: 13\nsession.screen0.toolbar.tools: workspacename, iconbar, clock\n")};
        else if (manager == "icewm")
            command = {"icewm", "-c",
                       fileWith(m_home.filePath(QStringLiteral("icewm.preferences")),
                                managersOwnTray ? "TaskBarEnableSystemTray=1\n" : "TaskBarEnableSystemTray=0\n")};
        else if (manager == "awesome")
            command = {"awesome", "-c", fileWith(m_home.filePath(QStringLiteral("rc.lua")), awesomeWithoutTray())};
        // On a bare configuration (the version line keeps i3 from adding a bar): i3's own
        // would start its bar, which keeps a tray.
        else if (manager == "i3")
            command = {"i3", "-c",
                       fileWith(m_home.filePath(QStringLiteral("i3.config")), "# i3 config file (v4)\nfont pango:monospace 8\n")};
        // Not installed by scripts/deps, for a run by hand: KDE's and GNOME's managers, GNOME's
        // older one and MATE's.
        else if (manager == "kwin_x11")
            command = {"dbus-run-session", "--", "kwin_x11"};
        else if (manager == "metacity" || manager == "marco")
            command = {"dbus-run-session", "--", manager, "--sm-disable"};
        else if (manager == "mutter")
            command = {"dbus-run-session", "--", "mutter", "--x11", "--sm-disable"};
        if (command.empty()) {
            unavailable = "no such window manager here: " + manager;
            return;
        }
        if (QStandardPaths::findExecutable(QString::fromStdString(command.front())).isEmpty()
            || QStandardPaths::findExecutable(QString::fromStdString(manager)).isEmpty()) {
            unavailable = "no " + manager + " (scripts/deps installs it)";
            return;
        }
        // The manager's settings and caches go to a home of its own, not the user's.
        const std::string realHome = getenv("HOME") ? getenv("HOME") : "";
        setenv("HOME", m_home.path().toLocal8Bit().constData(), 1);
        m_manager = spawn(command);
        managerProcess = m_manager;
        setenv("HOME", realHome.c_str(), 1);
        if (!m_manager) {
            failed = manager + " could not be started";
            return;
        }
        // It manages the screen once its check window says so (within a minute, however long
        // each look takes on a loaded machine); one that ends or never says so fails the run.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ManagerStartMs);
        while (!managerChecksIn()) {
            if (endsWithin(m_manager, 0)) {
                failed = manager + " is installed but ended before it managed the screen";
                return;
            }
            if (std::chrono::steady_clock::now() >= giveUp) {
                failed = manager + " is installed but did not manage the screen within "
                         + std::to_string(ManagerStartMs / 1000) + " s (no valid _NET_SUPPORTING_WM_CHECK)";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        useServer();
    }
    ~XServerWithManager()
    {
        managerProcess = 0;
        standInManager = nullptr;
        m_standIn.reset();
        stop(m_manager);
        stop(m_server);
    }

    // Why the cases are skipped (what they need is not installed), or why they all fail (it is,
    // but did not start).
    std::string unavailable;
    std::string failed;

private:
    static void useServer()
    {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // No OpenGL: the software driver leaves a block the leak checker cannot trace back.
        setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    }

    QTemporaryDir m_home;
    pid_t m_server = 0;
    pid_t m_manager = 0;
    std::unique_ptr<StandInManager> m_standIn;
};

std::string skipReason;
// Why every case fails: what they run on is installed but did not start.
std::string setupFailure;
// The window manager the cases run under ("none" for none).
std::string windowManager = "openbox";
bool managersOwnTray = false;

// openbox 3.6 crashes (in frame_adjust_focus) where a window it flashed for attention goes
// within a flash tick (0.6 s) of the flash's end: its flash timer outlives the window's frame.
// The user's next step that takes such a window off the screen comes a while after their
// return, as a user's would; nothing on the screen tells when the timer is done.
void afterOpenboxFlash()
{
    if (windowManager == "openbox")
        QTest::qWait(1500);
}

// What the window manager does with a window of the program that maps is done: it has taken the
// window (its WM_STATE says minimised, or normal and the window is on the screen); without a
// manager, the window is on the screen.
bool managerTookBack(QWidget* window)
{
    const bool onScreen = window->windowHandle() && window->windowHandle()->isExposed();
    if (windowManager == "none")
        return onScreen;
    const int state = managedState(window->winId());
    return state == IconicState || (state == NormalState && onScreen);
}

// Messages of Qt's X11 plugin (its X errors among them) that pass the program's filter, kept
// for the last case.
QStringList xMessages;
QtMessageHandler previousHandler = nullptr;
void keepXMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (QByteArray(context.category ? context.category : "").startsWith("qt.qpa.xcb") || text.contains("XCB error"))
        xMessages << text;
    if (previousHandler)
        previousHandler(type, context, text);
}

// As the X server's own pointer and keyboard would: xdotool. Spawned, not forked: a fork of
// this process under the address sanitizer takes long.
bool xdotool(const QStringList& args)
{
    std::vector<std::string> command{"xdotool"};
    for (const QString& arg : args)
        command.push_back(arg.toStdString());
    const int status = finish(spawn(command), HelperTaskMs);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Types `text` as the keyboard would while the program goes on handling its events (as it does
// while the user types into another program).
bool typeMeanwhile(const QString& text)
{
    const pid_t typist = spawn({"xdotool", "type", "--delay", "20", text.toStdString()});
    (void)QTest::qWaitFor([typist] { return endsWithin(typist, 0); }, HelperTaskMs);
    const int status = finish(typist, 0);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool clickAt(const QPoint& global)
{
    // One connection, so the server takes the move before the click (a --sync move never ends
    // when the pointer is there already).
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// The window of another program, which takes the keyboard when it shows. What is typed into
// it is kept in `typedFile`, when one is named.
class OtherProgram {
public:
    explicit OtherProgram(const QString& typedFile = QString())
        : m_pid(spawn({QCoreApplication::applicationFilePath().toStdString(), "--other-program",
                       typedFile.isEmpty() ? std::string("-") : typedFile.toStdString()}))
    {
    }
    ~OtherProgram() { stop(m_pid); }

private:
    pid_t m_pid;
};

int runOtherProgram(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString typedFile = QString::fromLocal8Bit(argv[2]);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("another program"));
    edit.resize(300, 40);
    edit.move(900, 700);
    if (typedFile != QLatin1String("-")) {
        QObject::connect(&edit, &QLineEdit::textChanged, [typedFile](const QString& text) {
            QFile file(typedFile);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(text.toUtf8());
        });
    }
    edit.show();
    edit.activateWindow();
    return app.exec();
}

// What the other program was given, as it kept it.
QString typedInto(const QString& typedFile)
{
    QFile file(typedFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The other program has the keyboard: a key typed reaches it (within 20 s of tries). A key of
// an earlier try may still be on its way then: one more key, once it arrived, comes after all.
bool keysReach(const QString& typedFile)
{
    return QTest::qWaitFor(
               [&typedFile] {
                   const QString before = typedInto(typedFile);
                   return xdotool({"type", "x"})
                          && QTest::qWaitFor([&typedFile, &before] { return typedInto(typedFile) != before; }, 200);
               },
               20000)
           && xdotool({"type", "."})
           && QTest::qWaitFor([&typedFile] { return typedInto(typedFile).endsWith(QLatin1Char('.')); }, 5000);
}

// The keys the X server delivered to this program, counted from the start: what the program
// would act on, modal dialog or not.
class KeysDeliveredHere : public QAbstractNativeEventFilter {
public:
    KeysDeliveredHere() { qApp->installNativeEventFilter(this); }
    ~KeysDeliveredHere() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
        if (eventType == "xcb_generic_event_t" && (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_KEY_PRESS)
            ++m_count;
        return false;
    }
    // Also what the server sent before this look (a round trip brings it).
    int count()
    {
        QGuiApplication::sync();
        return m_count;
    }

private:
    int m_count = 0;
};

// What `command` prints on its standard output.
QString outputOf(const std::vector<std::string>& command)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = spawn(command, pipeFds[1]);
    close(pipeFds[1]);
    // What it printed until it closed its output, within the bound of its task.
    QByteArray text;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(HelperTaskMs);
    while (pid > 0 && !closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{pipeFds[0], POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, int(left.count())) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled != 1)
            break;
        char buffer[512];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got > 0)
            text.append(buffer, int(got));
        closed = got <= 0;
    }
    close(pipeFds[0]);
    // Cut short, what it printed may be half.
    if (finish(pid, closed ? HelperTaskMs : 0) == -1)
        return {};
    return QString::fromLocal8Bit(text);
}

// What xprop prints for the root window's `property`: the window ids it names, in order.
QList<WId> rootWindows(const char* property)
{
    QList<WId> ids;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(outputOf({"xprop", "-root", property}));
    while (it.hasNext())
        ids << WId(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

// Where the X server has `window` on the screen (xwininfo): its place and size.
QRect onScreen(WId window)
{
    const QString text = outputOf({"xwininfo", "-id", std::to_string(window)});
    const auto field = [&text](const char* name) {
        const QRegularExpressionMatch match =
            QRegularExpression(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// The name of the window that has the keyboard, as the X server says (empty for none).
QString keyboardWindowName()
{
    return outputOf({"xdotool", "getwindowfocus", "getwindowname"}).trimmed();
}

// Where the keyboard is and how the windows stand, as the window manager tells them: the
// other program has the keyboard and stands above every window of this one (`ours`).
bool otherProgramOnTop(const QList<WId>& ours)
{
    // (xfwm4 writes a second, empty value after the window.)
    const QList<WId> active = rootWindows("_NET_ACTIVE_WINDOW");
    if (active.isEmpty() || !active.first() || ours.contains(active.first()))
        return false;
    const QList<WId> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");  // bottom first
    const int other = stacking.indexOf(active.first());
    for (WId window : ours) {
        if (stacking.indexOf(window) > other)
            return false;
    }
    return other >= 0;
}

// The program started on two identical mice, as a child of startNoticeShowsCentred: once the
// identical-devices notice is on the screen it says where the notice stands ("OFFCENTRE x y",
// its distance from the centre of the device page, as the X server has both windows once the
// window manager is done with them), closes it and ends as at a logout.
int runStartWithTwins(int argc, char* argv[])
{
    return runDrivenProgram(argc, argv, [](DialogMain* top, const QByteArray&) {
        auto* look = new QTimer(top);
        QObject::connect(look, &QTimer::timeout, top, [top, look] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* notice = qobject_cast<QuestiondialogB*>(widget);
                if (!notice || !notice->isVisible() || !notice->windowHandle()->isExposed())
                    continue;
                look->stop();
                const auto* page = top->findChild<DialogChange*>();
                const auto offCentre = [top, page, notice] {
                    const QRect over(onScreen(top->winId()).topLeft() + page->mapTo(top, QPoint(0, 0)), page->size());
                    const QRect placed = onScreen(notice->winId());
                    return placed.topLeft() - over.topLeft()
                           - QPoint((over.width() - placed.width()) / 2, (over.height() - placed.height()) / 2);
                };
                QPoint off;
                (void)QTest::qWaitFor([&] { return (off = offCentre()) == QPoint(); }, 3000);
                sayLine("OFFCENTRE " + QByteArray::number(off.x()) + ' ' + QByteArray::number(off.y()));
                notice->close();
                // The program ends as at a logout.
                QTimer::singleShot(0, top, [] { ::raise(SIGTERM); });
                return;
            }
        });
        look->start(20);
    });
}

// The program on Qt's -display, as a child of presenceAndCloseFollowTheServerQtUses: once its
// window is active a notice opens over it ("MODAL <window>" once on the screen); once the user
// counts as elsewhere, "AWAY".
int runReportingPresence(int argc, char* argv[])
{
    return runDrivenProgram(argc, argv, [](DialogMain* top, const QByteArray&) {
        auto* look = new QTimer(top);
        const auto stage = std::make_shared<int>(0);
        QObject::connect(look, &QTimer::timeout, top, [top, look, stage] {
            if (*stage == 0 && top->isActiveWindow()) {
                *stage = 1;
                QTimer::singleShot(0, top, [top] {
                    LeftButtonOnly notice;
                    placeCentred(&notice, top, 50, 70);
                    notice.exec();
                });
            } else if (*stage == 1) {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal->windowHandle()->isExposed()) {
                    *stage = 2;
                    sayLine("MODAL " + QByteArray::number(qulonglong(top->winId())));
                }
            } else if (*stage == 2 && UserPresence::instance()->away()) {
                look->stop();
                sayLine("AWAY");
            }
        });
        look->start(20);
        top->activateWindow();
    });
}

// The main window as the program has it: the tray is the minimise button's way (the X server
// here has none; the icon's activation is what a click on it sends).
class TrayWindow : public DialogMain {
protected:
    bool hasSystemTray() const override { return true; }
};

// Runs `steps` in the application's own event loop, where Qt's end of the program at the last
// window closed takes effect (nothing else sees it). True when nothing asked the loop to end
// before the steps were done. The loop's end here is not the program's: what the program
// does at its end (its aboutToQuit) stays undone, and the later cases run as before.
bool runsThrough(const std::function<void()>& steps)
{
    const auto keepTheEndForLater = [] { QObject::disconnect(qApp, SIGNAL(aboutToQuit()), nullptr, nullptr); };
    struct QuitWatch : QObject {
        bool asked = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == qApp && event->type() == QEvent::Quit)
                asked = true;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    QTimer::singleShot(0, qApp, [&] {
        steps();
        keepTheEndForLater();
        QCoreApplication::exit(0);
    });
    keepTheEndForLater();
    QCoreApplication::exec();
    qApp->removeEventFilter(&watch);
    return !watch.asked;
}

// As a window manager or a task bar asks a window to close: `how` is "alt+F4" (the manager's
// key, to the window with the keyboard), "_NET_CLOSE_WINDOW" (to the root window, as a task
// bar's Close or wmctrl -c) or "WM_DELETE_WINDOW" (to the window itself, as the manager then
// sends it).
bool askToClose(WId window, const QByteArray& how)
{
    if (how == "alt+F4")
        return xdotool({"key", "alt+F4"});
    XConnection x;
    if (how == "_NET_CLOSE_WINDOW")
        return x.send(xcb_window_t(window), "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2 /* from a pager or task bar */}, true);
    return x.send(xcb_window_t(window), "WM_PROTOCOLS", {x.atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME}, false);
}

// What is left on the screen of the program: each shown window, and the modal one.
QString windowsLeft()
{
    QStringList shown;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            shown << QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") + widget->windowTitle()
                         + QLatin1Char('"');
    }
    const QWidget* modal = QApplication::activeModalWidget();
    return QStringLiteral("shown: ") + (shown.isEmpty() ? QStringLiteral("nothing") : shown.join(QStringLiteral(", ")))
           + QStringLiteral("; modal: ") + (modal ? QString::fromLatin1(modal->metaObject()->className()) : QStringLiteral("none"));
}

// Runs `steps` in the application's own event loop, as the program runs it: the status that
// loop ended with (the program's), or -1 when nothing ended it within `timeoutMs`. What the
// program does at its end (its aboutToQuit) stays undone, and the later cases run as before.
// `seen` says how it ended, and where it did not, what was left.
int endStatus(const std::function<void()>& steps, int timeoutMs, QString* seen = nullptr)
{
    QObject::disconnect(qApp, SIGNAL(aboutToQuit()), nullptr, nullptr);
    bool timedOut = false;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&timedOut, seen] {
        timedOut = true;
        if (seen)
            *seen = QStringLiteral("the program did not end; ") + windowsLeft();
        QCoreApplication::exit(-1);
    });
    giveUp.start(timeoutMs);
    QTimer::singleShot(0, qApp, steps);
    const int status = QCoreApplication::exec();
    if (seen && !timedOut)
        *seen = QStringLiteral("ended with status %1; ").arg(status) + windowsLeft();
    return timedOut ? -1 : status;
}

// Opens the left-button notice over `window` 30 times, one after the other; `whenOpened` gets
// each (and its number) before it runs and is to see that it closes.
void openNotices(QWidget* window, const std::function<void(QDialog&, int)>& whenOpened)
{
    for (int i = 0; i < 30; ++i) {
        LeftButtonOnly notice;
        placeCentred(&notice, window, 50, 70);
        whenOpened(notice, i);
        notice.exec();
    }
}

// The program's window shown and in use, under the program's own end rule; its first tile, a
// mouse behind a receiver, clicked: its frame, filled from the cache where the mouse sleeps,
// loaded from the mouse where it is awake (null where it did not come).
struct ReceiverMousesFrame {
    explicit ReceiverMousesFrame(bool awake)
    {
        NoBusyDialog = 0;
        mouse = SimScript::addReceiverMouse(1, 1, awake);
        endWithWindow(&window);
        window.move(100, 50);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return;
        SimScript::settle();
        if (awake) {
            if (loadFirstTile(window, hub))
                frame = window.findChild<Dialog*>();
            return;
        }
        // The click's round asks the sleeping mouse for its configuration a moment after the
        // frame shows, and gets no answer: a load after that is the wake's own, with its busy
        // dialog (a mouse woken before the ask answers the click's round, which has none).
        clickInWindow(window.findChild<QToolButton*>(QStringLiteral("btn0")));
        Dialog* shown = nullptr;
        if (SimScript::deliverUntil([&] {
                return (shown = window.findChild<Dialog*>()) && shown->isVisible()
                       && SimScript::countCalls(QStringLiteral("UsbServer_ReadAllFlashData")) > 0;
            }))
            frame = shown;
    }

    ProgramWorld world;
    SimScript::Device mouse;
    linktest::HubRecorder hub;
    DialogMain window;
    Dialog* frame = nullptr;
};

// Through a load the user did not ask for: whether its busy dialog waited or came on the
// screen, and how often a window of the program took the keyboard.
struct UnaskedLoadWatch {
    explicit UnaskedLoadWatch(const UpDataParam* busy)
    {
        m_focus = QObject::connect(qApp, &QGuiApplication::focusWindowChanged,
                                   [this](QWindow* window) { keyboardTaken += window != nullptr; });
        QObject::connect(&m_look, &QTimer::timeout, [this, busy] {
            busyWaited = busyWaited || busy->waitsForOwner();
            busyMapped = busyMapped || busy->isVisible();
        });
        m_look.start(10);
    }
    ~UnaskedLoadWatch() { stop(); }
    void stop()
    {
        m_look.stop();
        QObject::disconnect(m_focus);
    }

    int keyboardTaken = 0;
    bool busyWaited = false;
    bool busyMapped = false;

private:
    QTimer m_look;
    QMetaObject::Connection m_focus;
};

// Whether the X server has `window` asking for attention: the window manager's state of it, or
// the urgency of its hints (as awesome keeps it).
bool asksForAttention(WId window)
{
    const QString said = outputOf({"xprop", "-id", std::to_string(window), "_NET_WM_STATE", "WM_HINTS"});
    return said.contains(QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION")) || said.contains(QStringLiteral("urgency hint bit is set"));
}

// Trayer, started as a desktop's tray: true once Qt sees a tray.
pid_t startTrayer()
{
    const pid_t trayer =
        spawn({"trayer", "--edge", "bottom", "--align", "right", "--width", "10", "--height", "24", "--SetPartialStrut", "false"});
    if (trayer > 0 && QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 30000))
        return trayer;
    stop(trayer);
    return 0;
}

// An X11 (XEmbed) tray of the test's own, in a process of its own (`--stand-in-tray`): it takes
// the tray selection of the screen from whoever holds it, as a panel that restarts may before
// the old one has ended (trayer refuses to), says so on the root window (MANAGER), and docks
// what asks it to: the icon's window goes into its own. It ends when another takes the
// selection.
int runStandInTray()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S0");
    const xcb_atom_t opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
    const xcb_window_t tray = xcb_generate_id(connection);
    const uint32_t values[] = {1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, tray, root, 0, 0, 240, 24, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, tray);
    xcb_set_selection_owner(connection, tray, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = tray;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    xcb_flush(connection);
    int16_t next = 0;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // SYSTEM_TRAY_REQUEST_DOCK
            if (message->type == opcode && message->data.data32[1] == 0) {
                const xcb_window_t icon = message->data.data32[2];
                xcb_reparent_window(connection, icon, tray, next, 0);
                xcb_map_window(connection, icon);
                xcb_flush(connection);
                next = int16_t(next + 24);
            }
        }
        std::free(event);
        if (type == XCB_SELECTION_CLEAR)
            break;
    }
    xcb_disconnect(connection);
    return 0;
}

// Whether the X server still has `window`.
bool windowExists(unsigned long window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_connection_has_error(connection)
            ? nullptr
            : xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, xcb_window_t(window)), nullptr);
    const bool exists = attributes != nullptr;
    std::free(attributes);
    xcb_disconnect(connection);
    return exists;
}

// Qt's own X window for the program's tray icon where a tray holds it (its window embedded in
// the tray's), 0 where it stands in none. (Each show of the icon makes a new one; a tray that
// restarts may come with the same window ids as before.)
WId iconInATray()
{
    WId holder = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->inherits("QSystemTrayIconSys") || !widget->isVisible())
            continue;
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        xcb_query_tree_reply_t* tree =
            xcb_connection_has_error(connection)
                ? nullptr
                : xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(widget->winId())), nullptr);
        if (tree && tree->parent != tree->root)
            holder = widget->winId();
        std::free(tree);
        xcb_disconnect(connection);
    }
    return holder;
}

// Whether the urgency of `window`'s WM_HINTS is set (the mark sway's and awesome's managers read).
bool urgencyHinted(WId window)
{
    return outputOf({"xprop", "-id", std::to_string(window), "WM_HINTS"}).contains(QStringLiteral("urgency hint bit is set"));
}

// The test runs on a session bus of its own (--own-session-bus), where it may stand in for a
// desktop's StatusNotifier host.
bool ownSessionBus = false;

// Serves a `Service` at `path` under the bus name `name` on the session bus, in a process of its
// own, until it is ended; 1 where the bus refuses it.
template <typename Service>
int serveOnTheSessionBus(int argc, char* argv[], const QString& path, const QString& name, QDBusConnection::RegisterOptions options)
{
    QCoreApplication app(argc, argv);
    Service service;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(path, &service, options) || !bus.registerService(name))
        return 1;
    return app.exec();
}

// A desktop's notification daemon, in a process of its own: it shows nothing, says on its
// standard output what it was given ("NOTIFY <id> <actions>", "CLOSED <id>"), and acts for the
// user on the notice last shown when the test asks (ActOnLastNotice: its first action).
class NotificationDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    static void say(const QString& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
public slots:
    uint Notify(const QString&, uint replacesId, const QString&, const QString&, const QString&, const QStringList& actions,
                const QVariantMap&, int)
    {
        m_last = replacesId ? replacesId : ++m_next;
        m_action = actions.value(0);
        say(QStringLiteral("NOTIFY %1 %2").arg(m_last).arg(actions.join(QLatin1Char('|'))));
        return m_last;
    }
    void CloseNotification(uint id)
    {
        say(QStringLiteral("CLOSED %1").arg(id));
        emit NotificationClosed(id, 3);
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& spec)
    {
        vendor = version = QStringLiteral("test");
        spec = QStringLiteral("1.2");
        return QStringLiteral("stand-in");
    }
    void ActOnLastNotice() { emit ActionInvoked(m_last, m_action); }
signals:
    void ActionInvoked(uint id, const QString& key);
    void NotificationClosed(uint id, uint reason);

private:
    uint m_next = 0;
    uint m_last = 0;
    QString m_action;
};

// A modal dialog that a fault opened (a key that reached the window: Space opens the pairing
// dialog) runs its own loop until something closes it. One left open this long is closed and
// fails the case, which then ends rather than waits for Qt Test's own time-out.
class StrayModalGuard : public QObject {
public:
    StrayModalGuard()
    {
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_look.start(500);
    }

    QStringList closed;

private:
    static constexpr int OpenMs = 60000;
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != m_seen) {
            m_seen = modal;
            m_since.start();
            return;
        }
        if (!modal || m_since.elapsed() < OpenMs)
            return;
        closed << QString::fromLatin1(modal->metaObject()->className());
        m_seen = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }

    QTimer m_look;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
};

}  // namespace

class DialogWindowsX11Test : public QObject {
    Q_OBJECT

private slots:
    // Over Qt Test's own handler, which passes nothing on; the program's filter in front, so
    // that what is kept is what the program would print.
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(keepXMessages);
        installMessageFilter();
        // (No case runs after this.)
        if (!setupFailure.empty())
            QFAIL(setupFailure.c_str());
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init();
    void cleanup();

    void goesWithItsWindowWhenMinimised();
    void takesTheKeyboardOnAClick();
    void busyDialogKeepsTheKeyboardAcrossAProgramSwitch();
    void windowBehindAModalDialogTakesNothing();
    void closesAtOnceQuietly();
    void endsNotWithAWindowInTheTray_data();
    void endsNotWithAWindowInTheTray();
    void unaskedLoadLeavesTheOtherProgramOnTop();
    void unaskedLoadShowsWhenTheUserComesBack();
    void twoUnaskedNoticesWaitTogether_data();
    void twoUnaskedNoticesWaitTogether();
    void noticeRightAfterTheUserLeftWaits();
    void unaskedLoadWaitsWhileNoXWindowHasTheKeyboard_data();
    void unaskedLoadWaitsWhileNoXWindowHasTheKeyboard();
    void twinsNoticeWaitsWhileNoXWindowHasTheKeyboard_data();
    void twinsNoticeWaitsWhileNoXWindowHasTheKeyboard();
    void noticeRightAfterTheKeyboardWentToNoXWindowWaits_data();
    void noticeRightAfterTheKeyboardWentToNoXWindowWaits();
    void presenceAndCloseFollowTheServerQtUses();
    void keysFollowThePointerAfterAClickWithoutManager();
    void startNoticeShowsCentred();
    void spaceOnAReceiverMousesFrameOpensPairing();
    void keyIntoTheWindowBringsAWaitingNotice();
    void closesUnderThePointerQuietly();
    void windowManagersCloseEndsTheProgram_data();
    void windowManagersCloseEndsTheProgram();
    void windowComesBackWhenTheTrayGoes();
    void trayThatComesBackKeepsTheWindowHidden();
    void windowBackFromALostTrayWaitsForTheUser_data();
    void windowBackFromALostTrayWaitsForTheUser();
    void waitingNoticesAskForAttention_data();
    void waitingNoticesAskForAttention();
    void windowsCarryTheProgramsIcon();
    void trayLifeLeavesNothingBehind();
    void hostThatComesAfterTheStartTakesTheWindow();
    void windowWaitsInADesktopNoticeUnderSway();

private:
    QWidget* showWindow();
    // Beside the stand-in manager (running, or ended as the case says): the user goes to a
    // program that is no X window, and the stand-in gives the X focus to `focus`. False where
    // the program's window stays active.
    bool goToAProgramWithoutXWindow(StandInManager::Focus focus);

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<DialogMain> m_window;
    std::unique_ptr<StrayModalGuard> m_strayModals;
};

// A case that ran or is to run without the window manager it names fails: it would pass
// without testing what it says.
void failWhereTheManagerEnded()
{
    if (managerProcess && endsWithin(managerProcess, 0))
        QFAIL(qPrintable(QString::fromStdString(windowManager) + QStringLiteral(" is no longer running (it crashed or ended)")));
}

void DialogWindowsX11Test::init()
{
    failWhereTheManagerEnded();
    m_strayModals = std::make_unique<StrayModalGuard>();
    m_env = std::make_unique<TestEnv>();
    prepare(*m_env);
    NoBusyDialog = 1;
}

void DialogWindowsX11Test::cleanup()
{
    failWhereTheManagerEnded();
    m_window.reset();
    UsbServer_Exit();
    clearShellFlags();
    m_env.reset();
    const QStringList strays = m_strayModals ? m_strayModals->closed : QStringList();
    m_strayModals.reset();
    if (!strays.isEmpty())
        QFAIL(qPrintable(QStringLiteral("left open for a minute, then closed by the test: ") + strays.join(QStringLiteral(", "))));
}

QWidget* DialogWindowsX11Test::showWindow()
{
    m_window = std::make_unique<DialogMain>();
    m_window->move(100, 50);
    m_window->show();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        return nullptr;
    return m_window.get();
}

void DialogWindowsX11Test::goesWithItsWindowWhenMinimised()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    PostMsg::instance()->SendChangeMainDialog(1);

    bool unmapped = false;
    bool mappedAgain = false;
    QPoint placed;
    QPoint wanted;
    ModalAnswerer answerer;
    answerer.on(QStringLiteral("MouseOffLine"), [&](QWidget* notice) {
        QWindow* handle = notice->windowHandle();
        if (QTest::qWaitFor([handle] { return handle->isExposed(); }, 15000)) {
            // Where the program put it, not where the window manager would.
            const QPoint corner = window->mapToGlobal(QPoint(0, 0));
            wanted = corner + QPoint((window->width() - notice->width()) / 2,
                                     (window->height() - notice->height()) / 2 - 20);
            placed = notice->mapToGlobal(QPoint(0, 0));
            window->showMinimized();  // as its minimise button does
            unmapped = QTest::qWaitFor([handle] { return !handle->isExposed(); }, 15000);
            // Restored by the task bar, as the user would.
            mappedAgain = unmapped && activateAsTaskBar(window->winId()) && QTest::qWaitFor([handle] { return handle->isExposed(); }, 15000);
        }
        notice->close();
    });
    PostMsg::instance()->SendMouseOffLineo(0);
    QVERIFY(answerer.waitForNext(15000));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
    QVERIFY2(unmapped, "the notice stayed on the screen while its window was minimised");
    QVERIFY2(mappedAgain, "the notice did not come back with its window");
    QCOMPARE(placed, wanted);
}

// The macro page's name dialog: another program takes the keyboard, a click on the dialog
// takes it back, and the typed name goes into the dialog.
void DialogWindowsX11Test::takesTheKeyboardOnAClick()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    QuestionDialog dialog;
    placeCentred(&dialog, window, 100, 50);
    std::unique_ptr<OtherProgram> other;
    QString typed;
    bool lostKeyboard = false;
    QTimer::singleShot(0, &dialog, [&] {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
        if (QTest::qWaitForWindowActive(&dialog)) {
            other = std::make_unique<OtherProgram>();
            lostKeyboard = QTest::qWaitFor([] { return !QGuiApplication::focusWindow(); }, 10000);
            if (lostKeyboard && clickAt(edit->mapToGlobal(edit->rect().center()))
                && QTest::qWaitForWindowActive(&dialog, 5000) && xdotool({"type", "--delay", "20", "Burst"})) {
                // What the check below reads; the wait only lets the keys arrive.
                (void)QTest::qWaitFor([edit] { return edit->text() == QLatin1String("Burst"); }, 5000);
            }
        }
        typed = edit->text();
        dialog.reject();
    });
    dialog.exec();
    QVERIFY2(lostKeyboard, "the other program never took the keyboard");
    QCOMPARE(typed, QStringLiteral("Burst"));
}

// While the busy dialog runs the user switches to another program and back by a click on the
// program's window: the keyboard goes to the busy dialog, which stays above the window.
void DialogWindowsX11Test::busyDialogKeepsTheKeyboardAcrossAProgramSwitch()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    UpDataParam busy(nullptr);
    placeCentred(&busy, window, 0, 20);
    std::unique_ptr<OtherProgram> other;
    bool lostKeyboard = false;
    bool backOnBusy = false;
    bool busyShown = false;
    QTimer::singleShot(0, &busy, [&] {
        if (QTest::qWaitForWindowExposed(&busy)) {
            other = std::make_unique<OtherProgram>();
            lostKeyboard = QTest::qWaitFor([] { return !QGuiApplication::focusWindow(); }, 10000);
            if (lostKeyboard && clickAt(window->mapToGlobal(QPoint(30, window->height() - 30))))
                backOnBusy = QTest::qWaitFor([&busy] { return QGuiApplication::focusWindow() == busy.windowHandle(); },
                                             5000);
            busyShown = busy.windowHandle()->isExposed();
        }
        busy.reject();
    });
    busy.exec();
    QVERIFY2(lostKeyboard, "the other program never took the keyboard");
    QVERIFY2(backOnBusy, "the keyboard did not go to the busy dialog");
    QVERIFY(busyShown);
}

// The firmware progress as the settings page shows it, over a window with a web link that has
// the keyboard focus; the user comes back from another program by a click on the link and
// presses Space and Return. Nothing reaches the link; the dialog's close button, clicked last,
// does reach the dialog (and shows that the clicks and keys before it were handled).
void DialogWindowsX11Test::windowBehindAModalDialogTakesNothing()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget window;
    window.resize(900, 600);
    window.move(100, 50);
    auto* link = new QPushButton(QStringLiteral("https://example.com"), &window);
    link->setGeometry(40, 500, 300, 40);
    int opened = 0;
    connect(link, &QPushButton::clicked, this, [&opened] { ++opened; });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    link->setFocus();

    Progress progress;
    placeCentred(&progress, &window, 90, 70);
    progress.setModal(true);
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    OtherProgram other;
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::focusWindow(), 10000);
    QVERIFY(clickAt(link->mapToGlobal(link->rect().center())));
    QVERIFY(xdotool({"key", "space", "Return"}));
    auto* close = progress.findChild<QToolButton*>(QStringLiteral("CloseButton"));
    QVERIFY(clickAt(close->mapToGlobal(close->rect().center())));
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isVisible(), 5000);
    QCOMPARE(opened, 0);
}

// Notices that close as soon as they are shown, as in a storm of plug and page events (a mouse
// that wakes right after it was reported asleep): the dialog is given the keyboard once the
// server has mapped it, and is gone by then. An override-redirect dialog was given it by Qt
// directly, which the server refused for a window no longer shown (BadMatch, SetInputFocus).
void DialogWindowsX11Test::closesAtOnceQuietly()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    openNotices(window, [](QDialog& notice, int i) { QTimer::singleShot(i % 3, &notice, &QDialog::reject); });
    // What the storm printed is checked with the messages of the whole run, below. (Where
    // Qt's X11 plugin takes a dialog that came and went within a few milliseconds, it can
    // lose track of the keyboard until the next click on the window: not checked here.)
}

// The frame's mouse, seen from the tray: it wakes (a load with its busy dialog, which waits for
// the window) or its cable is pulled (the frame closes, and with it the firmware progress it
// holds, never shown). The program runs on, and shows what the mouse has once the tray icon
// brings the window back.
void DialogWindowsX11Test::endsNotWithAWindowInTheTray_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::newRow("the sleeping mouse wakes") << false;
    QTest::newRow("the mouse is unplugged") << true;
}

void DialogWindowsX11Test::endsNotWithAWindowInTheTray()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QFETCH(bool, unplug);
    m_env.reset();
    ProgramWorld world;
    NoBusyDialog = 0;
    const SimScript::Device mouse = unplug ? SimScript::addCableMouse(1) : SimScript::addReceiverMouse(1, 1, false);
    linktest::HubRecorder hub;
    TrayWindow window;
    endWithWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SimScript::settle();
    if (unplug)
        QVERIFY(loadFirstTile(window, hub));
    else
        window.findChild<QToolButton*>(QStringLiteral("btn0"))->click();
    Dialog* frame = nullptr;
    QVERIFY(SimScript::deliverUntil([&] { return (frame = window.findChild<Dialog*>()) && frame->isVisible(); }));
    clickInWindow(frame->findChild<QWidget*>(QStringLiteral("MinButton")));  // to the tray
    QVERIFY(!window.isVisible());

    auto* pages = window.findChild<QStackedWidget*>(QStringLiteral("stackedWidgetMain"));
    bool done = false;
    const bool ranThrough = runsThrough([&] {
        const int mark = hub.mark();
        if (unplug) {
            HidSim_SetPlugged(mouse.interface, 0);
            done = SimScript::deliverUntil([&] { return pages->currentIndex() == 0; }, LoadWaitMs);
        } else {
            HidSim_SetAwake(mouse.mouse, 1);
            done = waitForLoad(hub, mark);
        }
        emit window.trayIcon()->activated(QSystemTrayIcon::Trigger);
    });
    QVERIFY2(ranThrough, "the program ended by itself");
    QVERIFY(done);
    QTRY_VERIFY(window.isVisible());
    if (unplug)
        QCOMPARE(pages->currentIndex(), 0);
    else
        QTRY_COMPARE(frame->findChild<QLabel*>(QStringLiteral("label_2"))->text(), QStringLiteral("80%"));
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// The frame of a sleeping mouse, another program in use over it; the mouse wakes. Its load
// runs with the busy dialog waiting for the user: nothing of this program maps, takes the
// keyboard or comes over the other program, during the load or after it, and every key typed
// into the other program arrives there. The window asks for attention meanwhile. Back in the
// program once the load is over, nothing is left waiting.
void DialogWindowsX11Test::unaskedLoadLeavesTheOtherProgramOnTop()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    m_env.reset();
    ReceiverMousesFrame world(false);
    QVERIFY(world.frame);
    DialogMain& window = world.window;
    Dialog* frame = world.frame;
    UpDataParam* busy = frame->busyDialog();

    QTemporaryDir folder;
    const QString typedFile = folder.filePath(QStringLiteral("typed"));
    OtherProgram other(typedFile);
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::focusWindow(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(otherProgramOnTop({window.winId()}), 5000);
    // Looked at all through the load: the busy dialog waits, and is never on the screen.
    UnaskedLoadWatch load(busy);
    const int mark = world.hub.mark();
    HidSim_SetAwake(world.mouse.mouse, 1);
    QVERIFY(QTest::qWaitFor([&] { return load.busyWaited; }, 15000));
    QVERIFY(xdotool({"type", "--delay", "20", "ab c"}));
    QVERIFY(waitForLoad(world.hub, mark));
    QVERIFY(xdotool({"type", "--delay", "20", "de"}));
    load.stop();
    QVERIFY2(!load.busyMapped, "the busy dialog came while the user was in another program");
    QTRY_COMPARE_WITH_TIMEOUT(typedInto(typedFile), QStringLiteral("ab cde"), 5000);
    QVERIFY2(otherProgramOnTop({window.winId()}), "the window came over the other program");
    QCOMPARE(load.keyboardTaken, 0);
    QCOMPARE(frame->findChild<QLabel*>(QStringLiteral("label_2"))->text(), QStringLiteral("80%"));

    // The user comes back: the window takes the keyboard, and nothing waits for it any more.
    QVERIFY(clickAt(window.mapToGlobal(QPoint(30, window.height() - 30))));
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(!busy->isVisible() && !busy->waitsForOwner());
    QVERIFY(!QApplication::activeModalWidget());
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// The same load, the user back in the program while it runs: the click that brings them shows
// the busy dialog, which takes the keyboard; the click goes no further, not even its press
// (the window would take it for the start of a drag or a held button, the control under the
// pointer for its own).
void DialogWindowsX11Test::unaskedLoadShowsWhenTheUserComesBack()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    m_env.reset();
    ReceiverMousesFrame world(false);
    QVERIFY(world.frame);
    Dialog* frame = world.frame;
    UpDataParam* busy = frame->busyDialog();
    auto* settingsTab = frame->findChild<QToolButton*>(QStringLiteral("FormSetting"));
    QVERIFY(settingsTab);
    // What passes the waiting dialog's look at the window's presses.
    int pressesThrough = 0;
    EventHook pressWatch(world.window.windowHandle(), QEvent::MouseButtonPress, [&pressesThrough](QObject*) { ++pressesThrough; });
    int tabClicks = 0;
    connect(settingsTab, &QAbstractButton::clicked, this, [&tabClicks] { ++tabClicks; });
    // The busy dialog waits through the load's first wait: long enough for the click to come
    // within it on a busy machine.
    const double scale = ProgramWaits::waitScale();
    ProgramWaits::setWaitScale(0.5);
    const auto restoreScale = qScopeGuard([scale] { ProgramWaits::setWaitScale(scale); });

    OtherProgram other;
    // The other program has the keyboard for good, not only between two of this program's
    // windows.
    QTRY_COMPARE_WITH_TIMEOUT(keyboardWindowName(), QStringLiteral("another program"), 20000);
    bool busyHadKeyboard = false;
    bool clicked = false;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        if (!clicked && busy->waitsForOwner()) {
            clicked = true;
            // Not from inside this slot: the click's own events are to run in the loop.
            QTimer::singleShot(0, this, [&] {
                if (clickAt(settingsTab->mapToGlobal(settingsTab->rect().center())))
                    busyHadKeyboard = QTest::qWaitFor([busy] { return QGuiApplication::focusWindow() == busy->windowHandle(); },
                                                      5000);
            });
        }
    });
    look.start(10);
    const int mark = world.hub.mark();
    HidSim_SetAwake(world.mouse.mouse, 1);
    QVERIFY(waitForLoad(world.hub, mark));
    look.stop();
    QVERIFY2(clicked, "the busy dialog never waited");
    QVERIFY2(busyHadKeyboard, "the busy dialog did not come with the click");
    QCOMPARE(pressesThrough, 0);
    QCOMPARE(tabClicks, 0);
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// Two notices, one after the other, while another program is in use: both wait, nothing maps.
// The user's click into the window brings both, the second over the first, with the keyboard.
// The second opened over the first (a failure notice over its busy dialog, which waits) waits
// with it in the same way.
void DialogWindowsX11Test::twoUnaskedNoticesWaitTogether_data()
{
    QTest::addColumn<bool>("overTheFirst");
    QTest::newRow("both over the window") << false;
    QTest::newRow("the second over the first") << true;
}

void DialogWindowsX11Test::twoUnaskedNoticesWaitTogether()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QFETCH(bool, overTheFirst);
    QWidget* window = showWindow();
    QVERIFY(window);
    OtherProgram other;
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::applicationState() != Qt::ApplicationActive, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(otherProgramOnTop({window->winId()}), 20000);
    UpDataParam first;
    LeftButtonOnly second;
    placeCentred(&first, window, 0, 20);
    placeCentred(&second, overTheFirst ? static_cast<QWidget*>(&first) : window, 50, 70);
    for (QDialog* notice : std::initializer_list<QDialog*>{&first, &second}) {
        notice->setModal(true);  // as its exec() makes it
        notice->show();
        QVERIFY2(qobject_cast<OwnedDialog*>(notice)->waitsForOwner() && !notice->isVisible(),
                 "a notice came while the user was in another program");
    }
    // Nothing was mapped that could come over the other program.
    QVERIFY(otherProgramOnTop({window->winId()}));
    QVERIFY(clickAt(window->mapToGlobal(QPoint(30, window->height() - 30))));
    QTRY_VERIFY_WITH_TIMEOUT(first.isVisible() && second.isVisible(), 5000);
    QCOMPARE(second.owner(), &first);
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == second.windowHandle(), 5000);
}

// The window hidden in the tray (trayer here) by the choice page's minimise button, another
// program in use; the tray ends, twice: each time the window comes back within seconds (or
// minimised), the keyboard stays with the other program and every key typed there arrives, and
// a click into the window takes the keyboard. With a tray there again the minimise button hides
// the window there once more. The second time a notice waits in the tray: it goes on waiting
// until that click, and then has the keyboard. Closed by the window manager once back, the
// window ends the program.
void DialogWindowsX11Test::windowComesBackWhenTheTrayGoes()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        QSKIP("no trayer (scripts/deps installs it)");
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("the window manager keeps a tray of its own (fluxbox's toolbar), which does not go");
    QWidget* window = showWindow();
    QVERIFY(window);
    endWithWindow(window);
    auto* minimise = window->findChild<QWidget*>(QStringLiteral("MinButton"));
    QVERIFY(minimise);
    QTemporaryDir folder;
    for (int round = 0; round < 2; ++round) {
        const pid_t trayer = startTrayer();
        QVERIFY2(trayer, "trayer never made a tray");
        clickInWindow(minimise);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
        QVERIFY(m_window->trayIcon()->isVisible());
        LeftButtonOnly notice;
        if (round == 1) {
            placeCentred(&notice, window, 50, 70);
            notice.setModal(true);  // as its exec() makes it
            notice.show();
            QVERIFY(notice.waitsForOwner());
        }
        const QString typedFile = folder.filePath(QStringLiteral("typed%1").arg(round));
        OtherProgram other(typedFile);
        QVERIFY2(keysReach(typedFile), "the other program never had the keyboard");
        int keyboardTaken = 0;
        const QMetaObject::Connection watch = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                                      [&keyboardTaken](QWindow* w) { keyboardTaken += w != nullptr; });
        const auto unwatch = qScopeGuard([watch] { disconnect(watch); });
        const QString before = typedInto(typedFile);
        stop(trayer);
        QTRY_VERIFY2_WITH_TIMEOUT(window->isVisible() && managerTookBack(window), "the window did not come back", 20000);
        QVERIFY(!m_window->trayIcon()->isVisible());
        QVERIFY(typeMeanwhile(QStringLiteral("ab c")));
        QTRY_COMPARE_WITH_TIMEOUT(typedInto(typedFile), before + QStringLiteral("ab c"), 5000);
        disconnect(watch);
        QVERIFY2(keyboardTaken == 0, "the window came back with the keyboard");
        if (round == 1)
            QVERIFY(notice.waitsForOwner() && !notice.isVisible());
        // Within reach: restored by the task bar where it came back minimised, then clicked.
        if (managedState(window->winId()) == IconicState)
            QVERIFY(activateAsTaskBar(window->winId()));
        QTRY_VERIFY2_WITH_TIMEOUT(window->windowHandle()->isExposed(), "the window was not restored", 20000);
        QVERIFY(clickAt(window->mapToGlobal(QPoint(30, window->height() - 30))));
        // (Without a window manager nobody hands a clicked window the keyboard.)
        if (round == 0 && windowManager != "none")
            QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == window->windowHandle(), 5000);
        if (round == 1) {
            QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == notice.windowHandle(),
                                      qPrintable(QStringLiteral("the click did not bring the notice (shown %1, keyboard with %2)")
                                                     .arg(notice.isVisible())
                                                     .arg(keyboardWindowName())),
                                      5000);
            notice.reject();
        }
        afterOpenboxFlash();
    }
    const QByteArray how = windowManager == "none" ? "WM_DELETE_WINDOW" : "_NET_CLOSE_WINDOW";
    QString seen;
    QVERIFY2(endStatus([&] { askToClose(window->winId(), how); }, 20000, &seen) == 0 && !window->isVisible(), qPrintable(seen));
}

// The window hidden in the tray; the tray goes and a new one comes a moment later, twice (a panel
// that restarts: trayer ended and started again; icewm's own tray across icewm's restarts); a
// new tray takes the selection before the old one ends: the window never shows, and its icon
// stands in each new tray (never leaving it for the new one that came first). Where a tray comes
// only after the grace time, the window is back on the screen by then and stays there.
void DialogWindowsX11Test::trayThatComesBackKeepsTheWindowHidden()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    const bool managersTray = managersOwnTray && windowManager == "icewm";
    if (!managersTray && QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        QSKIP("no trayer (scripts/deps installs it)");
    if (!managersTray && QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("the window manager keeps a tray of its own, which does not go");
    // The real grace time, which a restart falls well within.
    const double scale = ProgramWaits::waitScale();
    const auto restoreScale = qScopeGuard([scale] { ProgramWaits::setWaitScale(scale); });
    ProgramWaits::setWaitScale(1.0);
    QWidget* window = showWindow();
    QVERIFY(window);
    pid_t trayer = managersTray ? 0 : startTrayer();
    QVERIFY2(managersTray || trayer, "trayer never made a tray");
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    const auto endTrayer = qScopeGuard([&trayer] { stop(trayer); });
    clickInWindow(window->findChild<QWidget*>(QStringLiteral("MinButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    WId icon = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((icon = iconInATray()) != 0, "the icon never went into the tray", 10000);
    int shows = 0;
    EventHook showWatch(window, QEvent::Show, [&shows](QObject*) { ++shows; });
    for (int restart = 0; restart < 2; ++restart) {
        if (managersTray) {
            // (icesh says 1 where icewm restarts all the same: the tray's change tells.)
            QVERIFY(finish(spawn({"icesh", "restart"}), HelperTaskMs) != -1);
        } else {
            // Gone for the program before the new one comes.
            stop(trayer);
            QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable() && !m_window->trayIcon()->isVisible(), 10000);
            trayer = spawn({"trayer", "--edge", "bottom", "--align", "right", "--width", "10", "--height", "24",
                            "--SetPartialStrut", "false"});
            QVERIFY(trayer > 0);
        }
        const WId before = icon;
        const auto iconInTheNewTray = [&icon, before] { return (icon = iconInATray()) != 0 && icon != before; };
        QTRY_VERIFY2_WITH_TIMEOUT(iconInTheNewTray() || shows > 0, "neither the icon in the new tray nor the window back", 20000);
        QVERIFY2(shows == 0 && !window->isVisible(), "the window came back while a new tray came");
        QVERIFY2(iconInTheNewTray(), qPrintable(QStringLiteral("restart %1: the icon never went into the new tray").arg(restart)));
    }
    if (managersTray)
        return;
    {
        // The new tray first, then the old one's end.
        bool iconLeft = false;
        const QMetaObject::Connection left = connect(m_window->trayIcon(), &TrayIcon::trayChanged, this, [&] {
            iconLeft = iconLeft || !m_window->trayIcon()->isVisible();
        });
        const auto unwatch = qScopeGuard([left] { disconnect(left); });
        const unsigned long oldTray = DisplayServer::systemTrayOwner();
        const pid_t newTray = spawn({QCoreApplication::applicationFilePath().toStdString(), "--stand-in-tray"});
        const auto endNewTray = qScopeGuard([newTray] { stop(newTray); });
        const WId before = icon;
        QTRY_VERIFY2_WITH_TIMEOUT((icon = iconInATray()) != 0 && icon != before, "the icon never went into the tray that came first", 20000);
        const WId inTheNewTray = icon;
        stop(trayer);
        trayer = 0;
        // The old tray's window gone on the server, and all that Qt's connection got until then
        // handled (a round trip on it, then its events).
        QTRY_VERIFY_WITH_TIMEOUT(!windowExists(oldTray), 10000);
        (void)DisplayServer::systemTrayOwner();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY2(!iconLeft && iconInATray() == inTheNewTray, "the icon left the tray that came first");
        QVERIFY2(shows == 0 && !window->isVisible(), "the window came back while the new tray was there");
    }
    QTRY_VERIFY2_WITH_TIMEOUT(window->isVisible(), "the window stayed hidden once no tray came", 20000);
    // (Qt tells the tray's coming as it sees it, before the wait for it ends.)
    trayer = startTrayer();
    QVERIFY2(trayer, "trayer never made a tray");
    QVERIFY2(window->isVisible() && !m_window->trayIcon()->isVisible(), "a tray after the grace time took the window back");
}

// The user switches to another program and a notice comes at once, while Qt still counts this
// program active (it learns of a lost keyboard only a while after): the notice waits.
void DialogWindowsX11Test::noticeRightAfterTheUserLeftWaits()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    OtherProgram other;
    QTRY_COMPARE_WITH_TIMEOUT(keyboardWindowName(), QStringLiteral("another program"), 20000);
    LeftButtonOnly notice;
    placeCentred(&notice, window, 50, 70);
    notice.setModal(true);  // as its exec() makes it
    notice.show();
    QVERIFY2(notice.waitsForOwner() && !notice.isVisible(), "the notice came over the program in use");
}

// Beside the stand-in of a Wayland compositor's X window manager (XWayland under sway or
// mutter): a program that is no X window has the keyboard, and the X focus is None, the
// pointer's root, the manager's window or a window of its own. The program was active before.
// Where a manager runs that counts as the user elsewhere; where it ended (its check window no
// longer says it is one) it is "no window has the keyboard" without a manager: the user is here.
// The cases by name: where the stand-in puts the focus, whether it runs (or ended), and whether
// it still names the program's window active (as one that is about to hand it the keyboard).
void addKeyboardRows(const QList<QByteArray>& names)
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("managerRuns");
    QTest::addColumn<bool>("namesTheWindow");
    using Focus = StandInManager::Focus;
    const struct {
        const char* name;
        Focus focus;
        bool managerRuns;
        bool namesTheWindow;
    } rows[] = {
        {"focus None", Focus::None, true, false},
        {"focus PointerRoot", Focus::PointerRoot, true, false},
        {"focus on the manager's window", Focus::CheckWindow, true, false},
        {"focus on another window of the compositor", Focus::OwnWindow, true, false},
        {"focus None, the window still named active", Focus::None, true, true},
        {"focus None, the manager ended", Focus::None, false, false},
    };
    for (const auto& row : rows) {
        if (names.contains(row.name))
            QTest::newRow(row.name) << int(row.focus) << row.managerRuns << row.namesTheWindow;
    }
}

// The case's row: the stand-in running or ended as it says; both set back when the case ends.
struct StandInCase {
    StandInCase()
    {
        QFETCH(int, focus);
        QFETCH(bool, managerRuns);
        QFETCH(bool, namesTheWindow);
        this->focus = StandInManager::Focus(focus);
        this->managerRuns = managerRuns;
        this->namesTheWindow = namesTheWindow;
        standInManager->setRunning(managerRuns);
    }
    ~StandInCase()
    {
        standInManager->setRunning(true);
        standInManager->nameActive(0);
    }

    StandInManager::Focus focus;
    bool managerRuns;
    bool namesTheWindow;
};

bool DialogWindowsX11Test::goToAProgramWithoutXWindow(StandInManager::Focus focus)
{
    // The pointer over none of the program's windows (where the focus follows it, PointerRoot);
    // Qt sees the keyboard gone (at the focus None), then it goes where the case puts it.
    return xdotool({"mousemove", "1275", "795"}) && standInManager->focus(StandInManager::Focus::None)
           && QTest::qWaitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 20000)
           && standInManager->focus(focus);
}

// The frame of a sleeping mouse; the user went to a program that is no X window; the mouse
// wakes. Beside a running manager (also one that still names the program's window active) the
// load's busy dialog waits, never mapped, the program takes no keyboard and no key typed
// meanwhile reaches it (the X focus stays where the compositor put it); beside one that ended
// the busy dialog shows at once.
void DialogWindowsX11Test::unaskedLoadWaitsWhileNoXWindowHasTheKeyboard_data()
{
    addKeyboardRows({"focus None", "focus None, the window still named active", "focus None, the manager ended"});
}

void DialogWindowsX11Test::unaskedLoadWaitsWhileNoXWindowHasTheKeyboard()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (!standInManager)
        QSKIP("runs beside the stand-in of an XWayland window manager (--window-manager stand-in)");
    const StandInCase row;
    m_env.reset();
    ReceiverMousesFrame world(false);
    QVERIFY(world.frame);
    if (row.namesTheWindow)
        standInManager->nameActive(world.window.winId());
    UpDataParam* busy = world.frame->busyDialog();
    QVERIFY2(goToAProgramWithoutXWindow(row.focus), "the program stayed active");
    UnaskedLoadWatch load(busy);
    KeysDeliveredHere keys;
    const int mark = world.hub.mark();
    HidSim_SetAwake(world.mouse.mouse, 1);
    QVERIFY2(QTest::qWaitFor([&] { return load.busyWaited || load.busyMapped; }, 15000), "the busy dialog neither waited nor came");
    // (Where the manager ended, the dialog that came may have the keys.)
    if (row.managerRuns)
        QVERIFY(xdotool({"type", "--delay", "20", "ab c"}));
    QVERIFY(waitForLoad(world.hub, mark));
    load.stop();
    if (row.managerRuns) {
        QVERIFY2(!load.busyMapped, "the busy dialog came while the user was in another program");
        QCOMPARE(load.keyboardTaken, 0);
        QVERIFY2(keys.count() == 0, qPrintable(QStringLiteral("%1 keys typed for the other program reached this one").arg(keys.count())));
        QVERIFY2(standInManager->hasFocus(row.focus), "the X focus left where the compositor put it");
    } else {
        QVERIFY2(load.busyMapped && !load.busyWaited, "without a window manager the user counts as at the program");
    }
    QVERIFY(!busy->waitsForOwner());
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// The tiles of a mouse on its cable; the user went to a program that is no X window; an
// identical mouse is plugged. Beside a running manager the identical-devices notice waits,
// never mapped, and nothing typed meanwhile reaches the program (a typed Space would close the
// notice unread); beside one that ended it shows at once.
void DialogWindowsX11Test::twinsNoticeWaitsWhileNoXWindowHasTheKeyboard_data()
{
    addKeyboardRows({"focus None", "focus None, the manager ended"});
}

void DialogWindowsX11Test::twinsNoticeWaitsWhileNoXWindowHasTheKeyboard()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (!standInManager)
        QSKIP("runs beside the stand-in of an XWayland window manager (--window-manager stand-in)");
    const StandInCase row;
    m_env.reset();
    ProgramWorld world;
    SimScript::addReceiverMouse(1);
    DialogMain window;
    window.move(100, 50);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(SimScript::settle());
    if (row.namesTheWindow)
        standInManager->nameActive(window.winId());
    QVERIFY2(goToAProgramWithoutXWindow(row.focus), "the program stayed active");
    KeysDeliveredHere keys;
    // The notice runs its own loop inside the plug's delivery: looked at from a timer.
    QPointer<QuestiondialogB> notice;
    bool waited = false;
    bool mapped = false;
    bool typed = !row.managerRuns;
    int keysHere = 0;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QuestiondialogB*>(widget))
                notice = found;
        }
        if (!notice || !(notice->waitsForOwner() || notice->isVisible()))
            return;
        look.stop();
        waited = notice->waitsForOwner();
        // (Where the manager ended, the notice that came may have the keys.)
        if (row.managerRuns) {
            typed = xdotool({"type", "--delay", "20", "ab c"});
            keysHere = keys.count();
        }
        mapped = notice->isVisible();
        notice->reject();
    });
    look.start(10);
    SimScript::addReceiverMouse(1);
    QVERIFY2(SimScript::deliverUntil([&] { return !look.isActive(); }, 20000), "no identical-devices notice");
    QVERIFY2(typed, "xdotool did not type");
    QVERIFY2(keysHere == 0, qPrintable(QStringLiteral("%1 keys typed for the other program reached this one").arg(keysHere)));
    if (row.managerRuns)
        QVERIFY2(waited && !mapped && standInManager->hasFocus(row.focus), "the notice came while the user was in another program");
    else
        QVERIFY2(mapped && !waited, "without a window manager the user counts as at the program");
}

// The user switches to a program that is no X window and a notice comes at once, while Qt
// still counts this program active: beside a running manager it waits; beside one that ended
// it shows, and so it does while the manager still names the program's window active (the
// keyboard may be only between two of its windows: Qt's loss of it, a moment later, decides).
void DialogWindowsX11Test::noticeRightAfterTheKeyboardWentToNoXWindowWaits_data()
{
    addKeyboardRows({"focus None", "focus PointerRoot", "focus on the manager's window",
                     "focus on another window of the compositor", "focus None, the window still named active",
                     "focus None, the manager ended"});
}

void DialogWindowsX11Test::noticeRightAfterTheKeyboardWentToNoXWindowWaits()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (!standInManager)
        QSKIP("runs beside the stand-in of an XWayland window manager (--window-manager stand-in)");
    const StandInCase row;
    QWidget* window = showWindow();
    QVERIFY(window);
    if (row.namesTheWindow)
        standInManager->nameActive(window->winId());
    LeftButtonOnly notice;
    placeCentred(&notice, window, 50, 70);
    notice.setModal(true);  // as its exec() makes it
    // No event runs between the switch and the notice: Qt still has the program active.
    QVERIFY(standInManager->focus(row.focus));
    QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    notice.show();
    if (row.managerRuns && !row.namesTheWindow) {
        QVERIFY2(notice.waitsForOwner() && !notice.isVisible(), "the notice came over the program in use");
        // Qt follows (the program goes inactive), so that the next case's window, once active,
        // has the user back.
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::applicationState() != Qt::ApplicationActive, 5000);
    } else {
        QVERIFY2(!notice.waitsForOwner() && notice.isVisible(),
                 row.managerRuns ? "the notice waited while the window manager named the window active"
                             : "without a window manager the user counts as at the program");
    }
}

// The program started with Qt's -display naming this test's X server while DISPLAY names a
// second one: when another program takes the keyboard here the user counts as elsewhere, and
// the window manager's close of the window ends the program while a modal notice blocks the
// window, both asked of and read from the server Qt uses.
void DialogWindowsX11Test::presenceAndCloseFollowTheServerQtUses()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    pid_t secondServer = 0;
    const std::string secondDisplay = startXvfb(&secondServer);
    const auto stopSecond = qScopeGuard([&secondServer] { stop(secondServer); });
    QVERIFY2(!secondDisplay.empty(), "a second Xvfb did not start");
    QProcessEnvironment environment = childEnvironment(m_env->home());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(secondDisplay));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--reporting-presence"), QStringLiteral("-"), QStringLiteral("-display"),
                   QString::fromLocal8Bit(qgetenv("DISPLAY"))});
    const auto end = qScopeGuard([&program] {
        if (!program.waitForFinished(program.state() == QProcess::NotRunning ? 0 : 10000)) {
            program.kill();
            program.waitForFinished();
        }
    });
    QByteArray told;
    QVERIFY2(waitForLine(program, "MODAL ", &told, 60000), told.constData());
    const QRegularExpressionMatch modal = QRegularExpression(QStringLiteral("MODAL (\\d+)\n")).match(QString::fromLatin1(told));
    QVERIFY2(modal.hasMatch(), told.constData());
    {
        OtherProgram other;
        QVERIFY2(waitForLine(program, "AWAY\n", &told, 30000), told.constData());
    }
    QVERIFY(askToClose(WId(modal.captured(1).toULongLong()), "WM_DELETE_WINDOW"));
    QVERIFY2(waitForLine(program, "ENDED 0\n", &told, 30000), told.constData());
}

// Without a window manager (a kiosk with two programs): the user clicks into the program's
// window, which takes the keyboard, then goes back to the other program with the pointer alone
// and types there: every key reaches that program, none the program's window (Space over a
// receiver mouse's frame would open the pairing dialog).
void DialogWindowsX11Test::keysFollowThePointerAfterAClickWithoutManager()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (windowManager != "none")
        QSKIP("a window manager hands out the keyboard itself");
    m_env.reset();
    ReceiverMousesFrame world(true);
    QVERIFY(world.frame);
    DialogMain& window = world.window;
    ModalAnswerer answerer;
    answerer.on(QStringLiteral("Match"), [](QWidget* pairing) { pairing->close(); });
    QTemporaryDir folder;
    const QString typedFile = folder.filePath(QStringLiteral("typed"));
    OtherProgram other(typedFile);
    QTRY_COMPARE_WITH_TIMEOUT(keyboardWindowName(), QStringLiteral("another program"), 20000);
    QVERIFY(clickAt(window.mapToGlobal(QPoint(30, window.height() - 30))));
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == window.windowHandle(), 5000);
    QVERIFY(xdotool({"mousemove", "1000", "720"}));
    QVERIFY2(keysReach(typedFile), "what is typed over the other program goes to the program's window");
    const QString before = typedInto(typedFile);
    QVERIFY(xdotool({"type", "--delay", "20", "ab c d"}));
    QTRY_COMPARE_WITH_TIMEOUT(typedInto(typedFile), before + QStringLiteral("ab c d"), 5000);
    QVERIFY2(!answerer.handled().contains(QStringLiteral("Match")), "a typed Space reached the program's window");
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// The notice of two identical mice at the program's start (a start of its own each time: a
// child process under the same X server), the window where the program's own start puts it and
// the window manager then places it: the notice shows without a click (also where no window
// manager ever gives the window the keyboard), centred over the device page where the window
// really is, start after start.
void DialogWindowsX11Test::startNoticeShowsCentred()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    const QString scenario = m_env->home() + QStringLiteral("/twins.txt");
    QVERIFY(writeFile(scenario, "mouse one cid=0x0A mid=1\nmouse two cid=0x0A mid=1\n"
                                "cable one vid=0x3554 pid=0xF500 kind=2\ncable two vid=0x3554 pid=0xF500 kind=2\n"));
    QProcessEnvironment environment = childEnvironment(m_env->home(), scenario);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (int start = 0; start < 8; ++start) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-with-twins")});
        QByteArray told;
        const bool ended = waitForLine(program, "ENDED", &told, 60000);
        if (!program.waitForFinished(ended ? 10000 : 0)) {
            program.kill();
            program.waitForFinished();
        }
        told += program.readAllStandardOutput() + program.readAllStandardError();
        QVERIFY2(ended, told.constData());
        QVERIFY2(told.contains("OFFCENTRE 0 0\n"), told.constData());
    }
}

// The frame of a mouse behind a receiver, loaded: Space typed over the window opens the pairing
// dialog, which comes on the screen. (Without a window manager the keyboard falls back to the
// root window when the load's busy dialog closes: the program has no window with the keyboard,
// though the user types into its window.)
void DialogWindowsX11Test::spaceOnAReceiverMousesFrameOpensPairing()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    m_env.reset();
    ReceiverMousesFrame world(true);
    QVERIFY(world.frame);
    // Where the busy dialog's close left the keyboard, Qt knowing it too (it learns of a lost
    // keyboard only a while after).
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow()
                                 == (keyboardWindowName().isEmpty() ? nullptr : world.window.windowHandle()),
                             10000);
    bool pairingShown = false;
    ModalAnswerer answerer;
    answerer.on(QStringLiteral("Match"), [&pairingShown](QWidget* pairing) {
        pairingShown = QTest::qWaitForWindowExposed(pairing);
        pairing->close();
    });
    // A pairing dialog that never comes on the screen is closed in the end: the case fails
    // rather than hangs in its exec().
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, this, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<Match*>(widget))
                widget->close();
        }
    });
    giveUp.start(10000);
    const QPoint over = world.window.mapToGlobal(QPoint(30, world.window.height() - 30));
    QVERIFY(xdotool({"mousemove", QString::number(over.x()), QString::number(over.y()), "key", "space"}));
    QVERIFY2(answerer.waitForNext(10000), "no pairing dialog came");
    QVERIFY(pairingShown);
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// Without a window manager: another program took the keyboard, a notice came meanwhile and
// waits; the other program ends and the keyboard goes to nobody, so a key typed over the window
// reaches it. That key brings the notice, and reaches nothing else (Space over the frame would
// open the pairing dialog).
void DialogWindowsX11Test::keyIntoTheWindowBringsAWaitingNotice()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (windowManager != "none")
        QSKIP("a window manager hands the keyboard to a window when the other program ends");
    m_env.reset();
    ReceiverMousesFrame world(true);
    QVERIFY(world.frame);
    DialogMain& window = world.window;
    // The keys that pass the waiting notice's look at the window (the window's own handling of
    // Space comes after it).
    int keysThrough = 0;
    EventHook keyWatch(window.windowHandle(), QEvent::KeyPress, [&keysThrough](QObject*) { ++keysThrough; });
    ModalAnswerer answerer;
    answerer.setDefault({});
    answerer.on(QStringLiteral("Match"), [](QWidget* pairing) { pairing->close(); });
    LeftButtonOnly notice;
    placeCentred(&notice, &window, 50, 70);
    notice.setModal(true);  // as its exec() makes it
    {
        OtherProgram other;
        QTRY_COMPARE_WITH_TIMEOUT(keyboardWindowName(), QStringLiteral("another program"), 20000);
        notice.show();
        QVERIFY2(notice.waitsForOwner() && !notice.isVisible(), "the notice came while the user was in another program");
    }
    QTRY_VERIFY_WITH_TIMEOUT(keyboardWindowName().isEmpty(), 10000);
    QVERIFY(notice.waitsForOwner());
    const QPoint over = window.mapToGlobal(QPoint(30, window.height() - 30));
    QVERIFY(xdotool({"mousemove", QString::number(over.x()), QString::number(over.y()), "key", "space"}));
    QTRY_VERIFY_WITH_TIMEOUT(notice.isVisible() && QGuiApplication::focusWindow() == notice.windowHandle(), 5000);
    QCOMPARE(keysThrough, 0);
    QVERIFY(!answerer.handled().contains(QStringLiteral("Match")));
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// A notice closed 30 times by a click on its close button, the pointer left where the notice
// was: no X error. Run after every other dialog case: the messages of the whole run count.
// (The tray's case comes after it: where a tray ends, Qt's own tray icon, gone with it, may
// draw X errors of Qt's clean-up, which are none of the dialogs'.)
void DialogWindowsX11Test::closesUnderThePointerQuietly()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    int clicks = 0;
    int closedByClick = 0;
    openNotices(window, [&](QDialog& notice, int) {
        QTimer::singleShot(0, &notice, [&] {
            auto* close = notice.findChild<QToolButton*>(QStringLiteral("CloseButton"));
            if (QTest::qWaitForWindowExposed(&notice) && clickAt(close->mapToGlobal(close->rect().center())))
                ++clicks;
            // A click the dialog never got fails the case, not the run.
            QTimer::singleShot(5000, &notice, [&notice] { notice.done(2); });
        });
        connect(&notice, &QDialog::rejected, &notice, [&closedByClick] { ++closedByClick; });
    });
    QCOMPARE(clicks, 30);
    QCOMPARE(closedByClick, 30);
    // An error of the last close arrives after it: a round trip to the server brings it.
    QGuiApplication::sync();
    QCOMPARE(xMessages, QStringList());
}

// The window manager's close of the window, on the tiles or on a mouse's frame: the program
// ends with status 0, as by its close button, also while a modal dialog runs over the window (a
// notice, the busy dialog of a load), which Qt alone would refuse. One that comes during the
// close button's quit leaves that quit its whole wait: the wait takes no user input, and Qt
// counts the window manager's close as such, so it is kept until the wait is over. A click on a
// control during the quit's wait reaches no control before the quit is through, and opens
// nothing (the refused setter's offline notice held the quit until a key answered it).
void DialogWindowsX11Test::windowManagersCloseEndsTheProgram_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::addColumn<bool>("onFrame");
    // "" (nothing else going on), "notice" (open over the window), "load" (its busy dialog
    // shown), "quit" (the close button's quit in its wait) or "click" (a click in its wait).
    QTest::addColumn<QByteArray>("during");
    // Each way of asking on the tiles; the frame, a dialog open and a load with one each (the
    // window manager turns every way into the same message to the window).
    for (const char* how : {"alt+F4", "_NET_CLOSE_WINDOW", "WM_DELETE_WINDOW"})
        QTest::addRow("%s on the tiles", how) << QByteArray(how) << false << QByteArray();
    QTest::newRow("alt+F4 on the frame") << QByteArray("alt+F4") << true << QByteArray();
    QTest::newRow("_NET_CLOSE_WINDOW with a notice open") << QByteArray("_NET_CLOSE_WINDOW") << false << QByteArray("notice");
    QTest::newRow("_NET_CLOSE_WINDOW during a load") << QByteArray("_NET_CLOSE_WINDOW") << true << QByteArray("load");
    QTest::newRow("WM_DELETE_WINDOW during the quit's wait") << QByteArray("WM_DELETE_WINDOW") << false << QByteArray("quit");
    QTest::newRow("WM_DELETE_WINDOW, then a click on 125 Hz in its wait") << QByteArray("WM_DELETE_WINDOW") << true
                                                                           << QByteArray("click");
}

void DialogWindowsX11Test::windowManagersCloseEndsTheProgram()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QFETCH(QByteArray, how);
    QFETCH(bool, onFrame);
    QFETCH(QByteArray, during);
    if (how != "WM_DELETE_WINDOW" && windowManager == "none")
        QSKIP("no window manager to pass it on");
    if (how == "alt+F4" && windowManager == "i3")
        QSKIP("i3 binds no Alt+F4");
    std::unique_ptr<ReceiverMousesFrame> frameWorld;
    QWidget* window = nullptr;
    if (onFrame) {
        m_env.reset();
        frameWorld = std::make_unique<ReceiverMousesFrame>(false);
        QVERIFY(frameWorld->frame);
        window = &frameWorld->window;
    } else {
        window = showWindow();
        QVERIFY(window);
        endWithWindow(window);
    }
    if (how == "alt+F4")
        QVERIFY(QTest::qWaitForWindowActive(window));
    // The link's close, the quit's last step, and whether the window manager's close came
    // before it.
    struct LinkClose {
        QElapsedTimer clock;
        qint64 afterMs = -1;
        int closesBefore = 0;
        int closes = 0;
    } linkClose;
    struct CloseCount : QObject {
        int* count;
        explicit CloseCount(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            *count += event->type() == QEvent::Close && event->spontaneous();
            return false;
        }
    } closeCount(&linkClose.closes);
    window->installEventFilter(&closeCount);
    HidSim_SetLinkCallHook(
        [](const char* name, void* context) {
            auto* close = static_cast<LinkClose*>(context);
            if (std::strcmp(name, "UsbServer_Exit") == 0 && close->afterMs < 0) {
                close->afterMs = close->clock.elapsed();
                close->closesBefore = close->closes;
            }
        },
        &linkClose);
    // Long enough for the close to come within the quit's wait, or while the busy dialog shows;
    // the cases after this one wait as before.
    const double scale = ProgramWaits::waitScale();
    const auto restoreScale = qScopeGuard([scale] { ProgramWaits::setWaitScale(scale); });
    if (during == "quit" || during == "click")
        ProgramWaits::setWaitScale(5.0);
    // For "click": the sensor page's 125 Hz under the pointer, clicked once the quit's wait runs
    // (the window's close began it); a press that reaches a control before the link's close, and
    // a dialog shown after the quit began, are counted.
    struct ClickInTheQuit : QObject {
        QWidget* window = nullptr;
        QWidget* rate = nullptr;
        const LinkClose* linkClose = nullptr;
        bool began = false;
        int pressedBeforeTheEnd = 0;
        QStringList shown;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Close && watched == window && !began) {
                began = true;
                const QPoint at = rate->mapToGlobal(rate->rect().center());
                QTimer::singleShot(0, qApp, [at] { clickAt(at); });
            } else if (began && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
                       && linkClose->afterMs < 0) {
                ++pressedBeforeTheEnd;
            } else if (began && event->type() == QEvent::Show && qobject_cast<QDialog*>(watched) && watched != window) {
                shown << QString::fromLatin1(watched->metaObject()->className());
            }
            return false;
        }
    } clickInTheQuit;
    if (during == "click") {
        clickInWindow(window->findChild<QToolButton*>(QStringLiteral("SensorButton")));
        auto* rate = window->findChild<QToolButton*>(QStringLiteral("Button125HZ"));
        QTRY_VERIFY(shownOnScreen(rate));
        clickInTheQuit.window = window;
        clickInTheQuit.rate = rate;
        clickInTheQuit.linkClose = &linkClose;
        qApp->installEventFilter(&clickInTheQuit);
    }
    if (during == "load")
        ProgramWaits::setWaitScale(1.0);
    const WId id = window->winId();
    bool blocked = false;
    QString seen;
    // Looks for the busy dialog from inside its own run.
    QTimer lookForBusy;
    const int status = endStatus(
        [&] {
            if (during == "quit") {
                // Asked once the quit's wait runs; the close button's quit from the tiles.
                QTimer::singleShot(0, qApp, [id, how] { askToClose(id, how); });
                linkClose.clock.start();
                PostMsg::instance()->SendChangeSize(3);
            } else if (during == "notice") {
                LeftButtonOnly notice;
                placeCentred(&notice, window, 50, 70);
                QTimer::singleShot(0, &notice, [&notice, &blocked, id, how] {
                    blocked = QTest::qWaitForWindowExposed(&notice) && QGuiApplication::modalWindow();
                    askToClose(id, how);
                });
                notice.exec();
            } else if (during == "load") {
                UpDataParam* busy = frameWorld->frame->busyDialog();
                connect(&lookForBusy, &QTimer::timeout, this, [&, busy] {
                    if (busy->isVisible() && QGuiApplication::modalWindow()) {
                        lookForBusy.stop();
                        blocked = true;
                        askToClose(id, how);
                    }
                });
                lookForBusy.start(10);
                HidSim_SetAwake(frameWorld->mouse.mouse, 1);
            } else {
                askToClose(id, how);
            }
        },
        20000, &seen);
    lookForBusy.stop();
    qApp->removeEventFilter(&clickInTheQuit);
    HidSim_SetLinkCallHook(nullptr, nullptr);
    window->removeEventFilter(&closeCount);
    QVERIFY2(status == 0 && !window->isVisible(), qPrintable(seen));
    if (during == "notice" || during == "load")
        QVERIFY2(blocked, "no modal dialog ran over the window");
    if (during == "click") {
        QVERIFY2(clickInTheQuit.began, "the quit never began");
        QCOMPARE(clickInTheQuit.pressedBeforeTheEnd, 0);
        QCOMPARE(clickInTheQuit.shown, QStringList());
    }
    if (during == "quit") {
        QVERIFY2(linkClose.closesBefore == 0, "the window manager's close reached the window during the quit's wait");
        const int waitMs = ProgramWaits::scaled(ProgramWaits::QuitMs);
        QVERIFY2(linkClose.afterMs >= waitMs, qPrintable(QString::number(linkClose.afterMs)));
    }
    QVERIFY(!QApplication::activeModalWidget());
    if (Worker* worker = Worker::instance())
        worker->wait(5000);
}

// The window hidden in the tray (trayer) with a notice waiting there, or nothing; no other
// program takes the keyboard. The tray ends: the window comes back asking for attention, and
// the user counts as elsewhere all the same: the notice goes on waiting. Where the window is on
// the screen, the keyboard given to it without the user (as a manager that focuses it by itself)
// and a key typed into it bring nobody back. The user comes back by the task bar's restore alone
// where the manager keeps the window minimised, otherwise by a click on the minimise button,
// which reaches no control: the window has the keyboard (or the notice, which shows), the mark
// goes. Then hidden in a new tray, another program in use and a notice waiting there, a click on
// the tray icon shows the window normal (also after it came back minimised) and brings the user
// back.
void DialogWindowsX11Test::windowBackFromALostTrayWaitsForTheUser_data()
{
    QTest::addColumn<bool>("noticeWaits");
    QTest::newRow("a notice waits in the tray") << true;
    QTest::newRow("nothing waits") << false;
}

void DialogWindowsX11Test::windowBackFromALostTrayWaitsForTheUser()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        QSKIP("no trayer (scripts/deps installs it)");
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("the window manager keeps a tray of its own, which does not go");
    QFETCH(bool, noticeWaits);
    QWidget* window = showWindow();
    QVERIFY(window);
    auto* minimise = window->findChild<QWidget*>(QStringLiteral("MinButton"));
    pid_t trayer = startTrayer();
    QVERIFY2(trayer, "trayer never made a tray");
    const auto endTrayer = qScopeGuard([&trayer] { stop(trayer); });
    clickInWindow(minimise);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    LeftButtonOnly notice;
    if (noticeWaits) {
        placeCentred(&notice, window, 50, 70);
        notice.setModal(true);  // as its exec() makes it
        notice.show();
        QVERIFY(notice.waitsForOwner());
    }
    int keyboardTaken = 0;
    const QMetaObject::Connection watch = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                                  [&keyboardTaken](QWindow* w) { keyboardTaken += w != nullptr; });
    const auto unwatch = qScopeGuard([watch] { disconnect(watch); });
    stop(trayer);
    QTRY_VERIFY2_WITH_TIMEOUT(window->isVisible() && managerTookBack(window), "the window did not come back", 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(asksForAttention(window->winId()), "the window back asks for no attention", 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(urgencyHinted(window->winId()), "the window back carries no urgency hint", 5000);
    if (noticeWaits)
        QVERIFY2(notice.waitsForOwner() && !notice.isVisible(), "the notice came without the user");
    disconnect(watch);
    QVERIFY2(keyboardTaken == 0, "the window came back with the keyboard");

    const bool keptMinimised = windowManager != "none" && managedState(window->winId()) == IconicState;
    if (!keptMinimised) {
        // The keyboard given to the window on the screen without the user, once the manager's
        // hand-over is long past (a manager that focuses it by itself, the program the user was
        // in gone), and keys typed into it: neither brings the user back, and the keys reach no
        // control. The user's click below finds the window with the keyboard.
        KeysDeliveredHere keys;
        XConnection x;
        QTRY_VERIFY2_WITH_TIMEOUT(x.focus(xcb_window_t(window->winId())) && QGuiApplication::focusWindow() == window->windowHandle(),
                                  "the window never had the keyboard", 10000);
        QVERIFY(xdotool({"key", "x", "space", "Return"}));
        QTRY_VERIFY2_WITH_TIMEOUT(keys.count() >= 3, "the keys never reached the window", 5000);
        QVERIFY2(!QApplication::activeModalWidget() && (!noticeWaits || (notice.waitsForOwner() && !notice.isVisible())),
                 "the keyboard given or a key brought the user back");
        QVERIFY2(asksForAttention(window->winId()), "the keyboard given or a key took the mark");
    }
    if (keptMinimised) {
        // Restored by the task bar where it came minimised, and nothing more. (The program sees
        // the window minimised first, as a user does before they restore it.)
        QGuiApplication::sync();
        QVERIFY(activateAsTaskBar(window->winId()));
        QTRY_VERIFY2_WITH_TIMEOUT(window->windowHandle()->isExposed(), "the window was not restored", 20000);
    } else {
        // On the screen without the user (no manager; one that maps it as a normal window, as
        // mutter and awesome do), the user's first click lands on a control, the minimise
        // button: it only brings them back. (A manager that activates on a click does so before
        // the press comes.)
        QVERIFY(clickAt(minimise->mapToGlobal(minimise->rect().center())));
    }
    // (The notice's native window is made as it shows.)
    const auto keyboardWanted = [&] { return noticeWaits ? notice.windowHandle() : window->windowHandle(); };
    const auto where = [&] {
        return QStringLiteral("keyboard: %1, Qt's: %2, away %3, notice waits %4")
            .arg(keyboardWindowName(), QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title() : QString())
            .arg(UserPresence::instance()->away())
            .arg(notice.waitsForOwner())
            .toLocal8Bit();
    };
    if (noticeWaits)
        QTRY_VERIFY2_WITH_TIMEOUT(notice.isVisible(), where().constData(), 5000);
    // (Without a window manager nobody hands out the keyboard but the program's dialogs.)
    if (windowManager != "none" || noticeWaits)
        QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == keyboardWanted(),
                                  where().constData(), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(!asksForAttention(window->winId()), "the mark stayed after the user came back", 5000);
    QVERIFY2(window->isVisible() && !window->isMinimized(), "the click into the window reached its control");
    if (noticeWaits)
        notice.reject();
    afterOpenboxFlash();

    // Into a new tray; another program in use, a notice waiting there.
    trayer = startTrayer();
    QVERIFY2(trayer, "trayer never made a second tray");
    QVERIFY(clickAt(minimise->mapToGlobal(minimise->rect().center())));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    WId icon = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((icon = iconInATray()) != 0, "the icon never went into the tray", 10000);
    OtherProgram other;
    QTRY_COMPARE_WITH_TIMEOUT(keyboardWindowName(), QStringLiteral("another program"), 20000);
    LeftButtonOnly second;
    if (noticeWaits) {
        placeCentred(&second, window, 50, 70);
        second.setModal(true);
        second.show();
        QVERIFY(second.waitsForOwner());
    }
    QVERIFY(clickAt(onScreen(icon).center()));
    QTRY_VERIFY2_WITH_TIMEOUT(window->isVisible() && window->windowHandle()->isExposed() && !window->isMinimized()
                                  && (windowManager == "none" || managedState(window->winId()) == NormalState),
                              "the tray icon's show did not show the window", 20000);
    if (noticeWaits) {
        QTRY_VERIFY2_WITH_TIMEOUT(second.isVisible() && QGuiApplication::focusWindow() == second.windowHandle(),
                                  "the click on the tray icon did not bring the user back", 5000);
        second.reject();
    } else if (windowManager != "none") {
        QTRY_VERIFY2_WITH_TIMEOUT(QGuiApplication::focusWindow() == window->windowHandle(), "the window shown took no keyboard", 5000);
    }
    afterOpenboxFlash();
    // The next case finds no tray.
    stop(trayer);
    QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 10000);
}

// A notice comes while the user is in another program, right after they switched (Qt may still
// count the program active), alone or over a busy dialog that waits: the program's window asks
// for attention while they wait, and no longer once the user is back by a click.
void DialogWindowsX11Test::waitingNoticesAskForAttention_data()
{
    QTest::addColumn<bool>("overABusyDialog");
    QTest::addColumn<bool>("closedUnseen");
    QTest::newRow("right after the switch") << false << false;
    QTest::newRow("over a busy dialog that waits") << true << false;
    QTest::newRow("closed before the user is back") << false << true;
}

void DialogWindowsX11Test::waitingNoticesAskForAttention()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QFETCH(bool, overABusyDialog);
    QFETCH(bool, closedUnseen);
    QWidget* window = showWindow();
    QVERIFY(window);
    QVERIFY(!asksForAttention(window->winId()));
    OtherProgram other;
    QTRY_COMPARE_WITH_TIMEOUT(keyboardWindowName(), QStringLiteral("another program"), 20000);
    UpDataParam busy;
    LeftButtonOnly notice;
    if (overABusyDialog) {
        placeCentred(&busy, window, 0, 20);
        busy.setModal(true);
        busy.show();
        QVERIFY(busy.waitsForOwner());
    }
    placeCentred(&notice, overABusyDialog ? static_cast<QWidget*>(&busy) : window, 50, 70);
    notice.setModal(true);  // as its exec() makes it
    notice.show();
    QVERIFY(notice.waitsForOwner() && !notice.isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(asksForAttention(window->winId()), "the window asks for no attention", 5000);
    if (closedUnseen) {
        // Nothing waits any more: nothing to come back to.
        notice.reject();
        QTRY_VERIFY2_WITH_TIMEOUT(!asksForAttention(window->winId()), "the mark stayed once nothing waited", 5000);
        // Back, as the other rows end.
        QVERIFY(clickAt(window->mapToGlobal(QPoint(30, window->height() - 30))));
        QTRY_VERIFY_WITH_TIMEOUT(!UserPresence::instance()->away(), 5000);
        return;
    }
    QVERIFY(clickAt(window->mapToGlobal(QPoint(30, window->height() - 30))));
    QTRY_VERIFY_WITH_TIMEOUT(notice.isVisible(), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(!asksForAttention(window->winId()), "the mark stayed after the user came back", 5000);
}

// The window and a dialog over it carry the program's icon, for task bars and window switchers.
void DialogWindowsX11Test::windowsCarryTheProgramsIcon()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    QWidget* window = showWindow();
    QVERIFY(window);
    LeftButtonOnly notice;
    placeCentred(&notice, window, 50, 70);
    notice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    for (const QWidget* shown : {window, static_cast<QWidget*>(&notice)}) {
        const QString icon = outputOf({"xprop", "-id", std::to_string(shown->winId()), "_NET_WM_ICON"});
        QVERIFY2(icon.contains(QStringLiteral("Icon (64 x 64)")), qPrintable(icon.left(200)));
    }
}

bool statusNotifierWatcherOnTheBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

// The window hidden in a StatusNotifier host (no X11 tray: Qt's X11 plugin has nothing to tell)
// and brought back by the host's click on its icon, again and again; hidden there, through a
// host that flaps ten times within a second and says two hundred times that it is there (more
// than an hour of looks at the tray): the window stays hidden and its icon goes back into the
// host, and the program holds no more sockets than after its first hide. The host goes: the
// window is back within seconds, asking for attention, with no more sockets, having waited for
// a new host rather than looked for one (less than half of that time on the processor).
void DialogWindowsX11Test::trayLifeLeavesNothingBehind()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (!ownSessionBus)
        QSKIP("runs with --own-session-bus, before any other case (Qt settles its kind of tray once)");
    StatusNotifierStandIn host;
    QTRY_VERIFY2_WITH_TIMEOUT(statusNotifierWatcherOnTheBus(), "the host never came", 10000);
    QWidget* window = showWindow();
    QVERIFY(window);
    auto* minimise = window->findChild<QWidget*>(QStringLiteral("MinButton"));
    int sockets = 0;
    for (int round = 0; round < 10; ++round) {
        clickInWindow(minimise);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
        QVERIFY2(host.says("ITEM "), "the icon never went to the host");
        if (round == 0)
            sockets = openSockets();
        host.tell("activate");
        QTRY_VERIFY2_WITH_TIMEOUT(window->isVisible(), "the host's click on the icon did not bring the window back", 10000);
    }
    clickInWindow(minimise);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    QVERIFY(host.says("ITEM "));
    int shows = 0;
    EventHook showWatch(window, QEvent::Show, [&shows](QObject*) { ++shows; });
    host.tell("flap 10");
    QVERIFY(host.says("FLAPPED"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_window->trayIcon()->isVisible(), "the icon did not go back into the host that flapped", 10000);
    host.tell("tell 200");
    QVERIFY(host.says("TOLD"));
    QVERIFY2(shows == 0 && !window->isVisible(), "the window came back while the host flapped");
    QVERIFY2(openSockets() <= sockets, qPrintable(QStringLiteral("%1 sockets, %2 after the first hide").arg(openSockets()).arg(sockets)));
    const long long cpuBefore = cpuMs();
    QElapsedTimer waited;
    waited.start();
    host.end();
    QTRY_VERIFY2_WITH_TIMEOUT(window->isVisible(), "the window stayed hidden after the host went", 10000);
    const long long spent = cpuMs() - cpuBefore;
    QVERIFY(asksForAttention(window->winId()));
    QVERIFY2(spent * 2 < waited.elapsed(), qPrintable(QStringLiteral("%1 ms on the processor in %2 ms").arg(spent).arg(waited.elapsed())));
    QVERIFY2(openSockets() <= sockets, qPrintable(QStringLiteral("%1 sockets, %2 after the first hide").arg(openSockets()).arg(sockets)));
}

// The program started before any StatusNotifier host (Qt settles on an X11 tray for its icon at
// its first look for a tray); a host comes: the minimise button hides the window there, the
// host's click on the icon brings it back, and once the host goes the window is back by itself.
void DialogWindowsX11Test::hostThatComesAfterTheStartTakesTheWindow()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (!ownSessionBus)
        QSKIP("runs with --own-session-bus, before any other case (Qt settles its kind of tray once)");
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("a tray is there before the host");
    QWidget* window = showWindow();
    QVERIFY(window);
    auto* minimise = window->findChild<QWidget*>(QStringLiteral("MinButton"));
    StatusNotifierStandIn host;
    QTRY_VERIFY2_WITH_TIMEOUT(m_window->trayIcon()->trayThere(), "the host never came", 10000);
    const QByteArray item = "ITEM org.kde.StatusNotifierItem-" + QByteArray::number(QCoreApplication::applicationPid());
    for (int round = 0; round < 2; ++round) {
        clickInWindow(minimise);
        QTRY_VERIFY2_WITH_TIMEOUT(!window->isVisible(), "the minimise button did not hide the window in the host", 5000);
        QVERIFY2(host.says(item), "the icon never went to the host");
        if (round == 0) {
            host.tell("activate");
            QTRY_VERIFY2_WITH_TIMEOUT(window->isVisible(), "the host's click on the icon did not bring the window back", 10000);
        }
    }
    host.end();
    QTRY_VERIFY2_WITH_TIMEOUT(window->isVisible(), "the window stayed hidden after the host went", 10000);
    QVERIFY(asksForAttention(window->winId()));
}

// Beside sway's X window manager (the stand-in, named as wlroots names it; sway keeps no window
// minimised and gives every window it maps the keyboard), on a session bus with a notification
// daemon: the window hidden in the tray, another program in use, the tray ends. The window stays
// hidden and every key typed goes on reaching the other program; the desktop's notice says so,
// and its action brings the window back.
void DialogWindowsX11Test::windowWaitsInADesktopNoticeUnderSway()
{
    if (!skipReason.empty())
        QSKIP(skipReason.c_str());
    if (!standInManager || !ownSessionBus)
        QSKIP("runs beside the stand-in manager on a session bus of its own (--window-manager stand-in --own-session-bus)");
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        QSKIP("no trayer (scripts/deps installs it)");
    standInManager->nameAs("wlroots wm");
    const auto unname = qScopeGuard([] { standInManager->nameAs({}); });
    QTemporaryDir folder;
    const QString saidFile = folder.filePath(QStringLiteral("notices"));
    const int said = open(saidFile.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t daemon = spawn({QCoreApplication::applicationFilePath().toStdString(), "--notification-daemon"}, said);
    close(said);
    const auto endDaemon = qScopeGuard([daemon] { stop(daemon); });
    QTRY_VERIFY2_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")),
                              "the notification daemon never came", 10000);
    QWidget* window = showWindow();
    QVERIFY(window);
    const pid_t trayer = startTrayer();
    QVERIFY2(trayer, "trayer never made a tray");
    clickInWindow(window->findChild<QWidget*>(QStringLiteral("MinButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    const QString typedFile = folder.filePath(QStringLiteral("typed"));
    OtherProgram other(typedFile);
    QVERIFY2(keysReach(typedFile), "the other program never had the keyboard");
    int shows = 0;
    EventHook showWatch(window, QEvent::Show, [&shows](QObject*) { ++shows; });
    stop(trayer);
    QTRY_VERIFY2_WITH_TIMEOUT(typedInto(saidFile).contains(QStringLiteral("NOTIFY ")) || shows > 0,
                              "neither a notice nor the window came", 20000);
    QVERIFY2(shows == 0 && !window->isVisible(), "the window showed while the user was in another program");
    QVERIFY2(typedInto(saidFile).contains(QStringLiteral("default|Show window")), qPrintable(typedInto(saidFile)));
    const QString before = typedInto(typedFile);
    QVERIFY(typeMeanwhile(QStringLiteral("ab c")));
    QTRY_COMPARE_WITH_TIMEOUT(typedInto(typedFile), before + QStringLiteral("ab c"), 5000);
    QVERIFY(!window->isVisible());
    // The user acts on the notice: the window is back, the notice gone.
    QDBusMessage act = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                      QStringLiteral("/org/freedesktop/Notifications"),
                                                      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActOnLastNotice"));
    QVERIFY(QDBusConnection::sessionBus().call(act).type() == QDBusMessage::ReplyMessage);
    QTRY_VERIFY2_WITH_TIMEOUT(window->isVisible() && window->windowHandle()->isExposed(), "the notice's action brought no window", 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(typedInto(saidFile).contains(QStringLiteral("CLOSED ")), "the notice stayed", 5000);
    QVERIFY(!m_window->trayIcon()->isVisible());
}

int main(int argc, char* argv[])
{
    if (argc > 1 && std::string(argv[1]) == "--stand-in-tray")
        return runStandInTray();
    if (argc > 1 && std::string(argv[1]) == "--status-notifier-host")
        return runStatusNotifierStandIn(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--notification-daemon")
        return serveOnTheSessionBus<NotificationDaemon>(argc, argv, QStringLiteral("/org/freedesktop/Notifications"),
                                                        QStringLiteral("org.freedesktop.Notifications"),
                                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    if (argc > 2 && std::string(argv[1]) == "--other-program")
        return runOtherProgram(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--start-with-twins")
        return runStartWithTwins(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--reporting-presence")
        return runReportingPresence(argc, argv);
    // "--window-manager NAME" picks the manager (openbox without it, "none" for none); the rest
    // goes to Qt Test.
    std::string& manager = windowManager;
    std::vector<char*> testArgs;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--window-manager" && i + 1 < argc)
            manager = argv[++i];
        else if (std::string(argv[i]) == "--own-session-bus")
            ownSessionBus = true;
        else if (std::string(argv[i]) == "--own-tray")
            managersOwnTray = true;
        else
            testArgs.push_back(argv[i]);
    }
    int testArgc = int(testArgs.size());
    std::unique_ptr<XServerWithManager> server;
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        skipReason = "no xdotool (scripts/deps installs it)";
    } else if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        skipReason = "no xprop (x11-utils; scripts/deps installs it)";
    } else {
        server = std::make_unique<XServerWithManager>(manager);
        skipReason = server->unavailable;
        setupFailure = server->failed;
    }
    pid_t bus = 0;
    if (ownSessionBus) {
        bus = startSessionBus();
        ownSessionBus = bus > 0;
        if (!ownSessionBus && setupFailure.empty() && !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            setupFailure = "dbus-daemon did not start a session bus";
    }
    const auto endBus = qScopeGuard([bus] { stop(bus); });
    QApplication app(testArgc, testArgs.data());
    DialogWindowsX11Test test;
    return QTest::qExec(&test, testArgc, testArgs.data());
}

#include "tst_dialog_windows_x11.moc"
