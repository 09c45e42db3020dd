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

}  // namespace DisplayServer
