/*
 * Line edit whose key press and release handlers are empty, so QLineEdit never receives those key
 * events.
 */
#include "widgets/MyLineEdit.h"

MyLineEdit::MyLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

MyLineEdit::~MyLineEdit() = default;

void MyLineEdit::keyPressEvent(QKeyEvent* /*event*/)
{
}

void MyLineEdit::keyReleaseEvent(QKeyEvent* /*event*/)
{
}
