/*
 * Push button whose cursor becomes a pointing hand on entering and an arrow on leaving.
 */
#include "widgets/MyButton.h"

MyButton::MyButton(QWidget* parent)
    : QPushButton(parent)
{
}

MyButton::~MyButton() = default;

void MyButton::enterEvent(QEvent* /*event*/)
{
    setCursor(Qt::PointingHandCursor);
}

void MyButton::leaveEvent(QEvent* /*event*/)
{
    setCursor(Qt::ArrowCursor);
}
