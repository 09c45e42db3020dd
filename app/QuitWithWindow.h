#pragma once

class QWidget;

// The program ends with `window`, its top-level window, and not because some other window
// closed. Qt ends the event loop once the last window it counts closes: with the window in the
// tray, a dialog closing (by itself or by the user) would be that last window. Every other
// window takes itself out of the count when it shows (the program's own dialogs are out of it
// from the start, also those that close without ever showing).
void quitOnlyWithWindow(QWidget* window);
