#pragma once

class QWidget;

// The one place that decides when the program ends by a window: it ends when `window`, its
// top-level window, closes (its close button, the window manager's close, a quit signal), and
// by no other window's close. Qt's own end at the last window closed is switched off: with the
// window in the tray, a dialog closing (by itself or by the user) would be that last window.
void endWithWindow(QWidget* window);
