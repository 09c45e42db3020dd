#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// The mark that task bars and window switchers show on a window that asks for attention: set on
// the program's window while something waits there for the user, gone once they are back in the
// program (a window of it active, or clicked or typed into). Set on the X server where the
// program runs on one, also where Qt would skip it: a window Qt still counts active (it learns
// of a lost keyboard only a while after), one hidden in the tray (Qt's alert there reaches no
// window manager, and Qt then takes every later alert as made). Elsewhere Qt's own alert, once
// Qt counts the window inactive. GUI thread only.
class AttentionMark : public QObject {
    Q_OBJECT
public:
    // Marks the window of `widget` until the user is back.
    static void ask(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AttentionMark(QObject* parent);
    static AttentionMark* instance();
    void userBack();
    void applicationStateChanged(Qt::ApplicationState state);

    // Marked on the X server.
    QList<QPointer<QWindow>> m_marked;
    // Left to Qt's alert, made once the program is inactive.
    QList<QPointer<QWidget>> m_due;
};
