#pragma once
// A click as the system delivers it: to the top-level window, at the control's place there, so
// that whatever stands on top of the control (or a filter of the window) sees it first.
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// A left click on `widget` at `pos` (its centre when left out).
inline void clickInWindow(QWidget* widget, QPoint pos = QPoint(-1, -1))
{
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, pos == QPoint(-1, -1) ? widget->rect().center() : pos);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// The widget shows, its window on the screen.
inline bool shownOnScreen(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->window()->windowHandle()
           && widget->window()->windowHandle()->isExposed();
}

// clickInWindow once the running slot has returned: a dialog the click opens runs its loop
// there, and a poll that clicked goes on meanwhile.
inline void postClickInWindow(QWidget* widget)
{
    QTimer::singleShot(0, widget, [widget] { clickInWindow(widget); });
}
