#pragma once
#include <QByteArray>
#include <QPoint>

#include <optional>

class QWindow;

// What the display server says at this moment, ahead of Qt, which learns it from events still on
// their way (its active window follows a lost keyboard only after 400 ms under X11; a window the
// window manager has just placed is still where the program asked for it). Asked of the X
// server where the program runs on one; elsewhere nothing is known and Qt's view stands.
namespace DisplayServer {

enum class Keyboard {
    Unknown,       // no display server that can be asked
    ThisProgram,   // one of the program's windows has it
    Nobody,        // no window has it (the root window or the pointer's), or the window manager
                   // keeps it for nobody
    OtherProgram,  // a window of another program has it
};

struct KeyboardHolder {
    Keyboard who = Keyboard::Unknown;
    // The window that has it (0 for nobody).
    unsigned long window = 0;
};

// Who has the keyboard now.
KeyboardHolder keyboardHolder();

// Where `window`'s top-left corner is on the screen now (Qt's coordinates); none where it
// cannot be told (no such server, the window has no native window yet).
std::optional<QPoint> windowCorner(const QWindow* window);

// Whether a native event Qt passes to its filters (`eventType`, `message`) is the window
// manager's request to close `window` (WM_DELETE_WINDOW: Alt+F4 given to it, a task bar's Close).
bool isCloseRequest(const QByteArray& eventType, const void* message, const QWindow* window);

// Whether a window manager runs (the root's _NET_SUPPORTING_WM_CHECK names a window whose own
// property names itself); true where no X server can be asked (every other desktop has one).
bool windowManagerRuns();

// Sets or clears the mark of `window` asking for attention (_NET_WM_STATE_DEMANDS_ATTENTION,
// which task bars show) on the X server, also where Qt would skip it (a window Qt still counts
// active, one hidden in the tray). False where no X server can be asked, or `window` has no
// native window.
bool setDemandsAttention(const QWindow* window, bool demands);

// Whether a native event Qt passes to its filters is the X server's news that `window` got the
// keyboard from a window manager (FocusIn), not from a grab's end or the pointer's travel.
bool isKeyboardGiven(const QByteArray& eventType, const void* message, const QWindow* window);

// Gives the keyboard to `window` (a window of another program, as keyboardHolder() named it),
// or to the window under the pointer for 0.
void giveKeyboardTo(unsigned long window);

}  // namespace DisplayServer
