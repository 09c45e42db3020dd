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
                     // the root window or the manager's own): under XWayland a Wayland program
                     // has it, elsewhere the desktop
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

}  // namespace DisplayServer
