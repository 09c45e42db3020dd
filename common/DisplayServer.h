#pragma once
#include <QByteArray>
#include <QPoint>

#include <optional>

class QWindow;

// What the display server says at this moment, ahead of Qt, which learns it from events still on
// their way (its active window follows a lost keyboard only after 400 ms under X11; a window the
// window manager has just placed is still where the program asked for it). Asked of the X
// server Qt uses (its own connection, so `-display` is followed and each question comes after
// Qt's requests before it); elsewhere (Qt's Wayland plugin) nothing is known and Qt's view
// stands.
namespace DisplayServer {

enum class Keyboard {
    Unknown,         // no display server that can be asked
    ThisProgram,     // one of the program's windows has it
    Nobody,          // no window manager runs and no window has it (the root window, or the
                     // one under the pointer): what is typed goes to the window under the pointer
    KeptByManager,   // a window manager runs and gives it to no X window (None, the pointer's,
                     // the root window or one of the manager's own): under XWayland a Wayland
                     // program has it, elsewhere the desktop
    OtherProgram,    // a window of another program has it
};

struct KeyboardHolder {
    Keyboard who = Keyboard::Unknown;
    // The window that has it (0 for nobody).
    unsigned long window = 0;
    // For KeptByManager: the manager names no active window either (_NET_ACTIVE_WINDOW 0 or
    // unset), as when the user went to a program it does not manage; while it still names one,
    // the keyboard may be on its way to that window (a dialog just closed).
    bool noActiveWindow = false;
};

// Who has the keyboard now.
KeyboardHolder keyboardHolder();

// Whether a window manager runs: the root window's _NET_SUPPORTING_WM_CHECK names a window whose
// own property names itself; true where no X server can be asked (every other desktop has one).
bool windowManagerRuns();

// Whether the desktop keeps no window minimised and gives every window it maps the keyboard, so
// that a window shown without the user takes what they type for another program: sway, through
// its X window manager (a wlroots compositor's, named "wlroots wm") or with Qt's Wayland plugin
// under it (SWAYSOCK names its socket).
bool mapsEveryWindowWithTheKeyboard();

// From now on, where no window manager runs: once the pointer leaves the program's windows, the
// keyboard a click gave one of them follows the pointer again, to the program the user went to
// (the X server's own rule without a manager; Qt takes the keyboard on every click). A modal
// dialog of the program keeps it, as it took it. GUI thread.
void keyboardFollowsPointerWithoutManager();

// Where `window`'s top-left corner is on the screen now (Qt's coordinates); none where it
// cannot be told (no such server, the window has no native window yet).
std::optional<QPoint> windowCorner(const QWindow* window);

// Whether a native event Qt passes to its filters (`eventType`, `message`) is the window
// manager's request to close `window` (WM_DELETE_WINDOW: Alt+F4 given to it, a task bar's Close).
bool isCloseRequest(const QByteArray& eventType, const void* message, const QWindow* window);

// Whether a native event Qt passes to its filters is the window manager's offer of the keyboard
// to `window` (WM_TAKE_FOCUS), which a window that refuses the keyboard (no input hint) gets where
// the manager focuses it: the manager may have given the keyboard to a window of its own.
bool isKeyboardOffered(const QByteArray& eventType, const void* message, const QWindow* window);

// Sets or clears the mark of `window` asking for attention (_NET_WM_STATE_DEMANDS_ATTENTION,
// which task bars show, and the urgency of its WM_HINTS, which other managers read) on the X
// server, also where Qt would skip it (a window Qt still counts active, one hidden in the tray).
// False where no X server can be asked, or `window` has no native window.
bool setDemandsAttention(const QWindow* window, bool demands);

// Whether a native event Qt passes to its filters is the news that `window`'s WM_HINTS changed
// and carry no urgency now (a manager that cleared it as it gave the window the keyboard).
bool isUrgencyDropped(const QByteArray& eventType, const void* message, const QWindow* window);

// Whether a native event Qt passes to its filters is the X server's news that `window` got the
// keyboard from a window manager (FocusIn), not from a grab's end or the pointer's travel.
bool isKeyboardGiven(const QByteArray& eventType, const void* message, const QWindow* window);

// The window that owns the X11 system tray of the program's screen now (the owner of the
// _NET_SYSTEM_TRAY_S<screen> selection), 0 for none or where no X server can be asked.
unsigned long systemTrayOwner();

// Whether a button of the pointer is held now (a click under way); false where no X server can
// be asked.
bool pointerButtonHeld();

// Gives the keyboard to `window` (a window of another program, as keyboardHolder() named it),
// or to the window under the pointer for 0.
void giveKeyboardTo(unsigned long window);

// Gives the keyboard to the program's `window` at the X server time `time` of the user's own act
// (their click: a server that saw the keyboard move later keeps it where it is; 0 for now), where
// a manager left it elsewhere. False where no X server can be asked, or the server refused.
bool takeKeyboard(const QWindow* window, unsigned long time);

// The X server time of the last event Qt took (0 where no X server can be asked).
unsigned long lastEventTime();

// Whether `window` takes the window manager's offers of the keyboard (WM_TAKE_FOCUS among its
// WM_PROTOCOLS, which Qt sets). Without them and without the input hint, a manager may not give
// the window the keyboard in any way (ICCCM's "no input"): one that gives every new window it
// (awesome, through a window of its own) leaves it where it is. Where no X server can be asked,
// nothing.
void takeKeyboardOffers(const QWindow* window, bool take);

// Whether a native event Qt passes to its filters is the window manager's news that it keeps
// `window` minimised (its WM_STATE became IconicState): an icon in a task list, which only the
// user's request restores.
bool isKeptMinimised(const QByteArray& eventType, const void* message, const QWindow* window);

// The next map of `window` shows it normally: the initial state of its WM_HINTS, which Qt set to
// minimised at a showMinimized() and never sets back, says NormalState again. Where no X server
// can be asked, nothing.
void mapNormallyNextTime(const QWindow* window);

}  // namespace DisplayServer
