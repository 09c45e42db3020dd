#pragma once
#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// The mark that task bars and window switchers show on a window that asks for attention: set on
// the program's window while something waits there for the user, gone once they are back in the
// program (common/UserPresence.h) or once nothing waits any more. Set on the X server where the
// program runs on one, also where Qt would skip it: a window Qt still counts active (it learns
// of a lost keyboard only a while after), one hidden in the tray (Qt's alert there reaches no
// window manager, and Qt then takes every later alert as made); asked again wherever a manager
// may have dropped it (a map, a focus it gave, a manager that clears the urgency). Elsewhere
// Qt's own alert, once Qt counts the window inactive. GUI thread only.
class AttentionMark : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Marks the window of `widget` for `waiter` (what waits there for the user), until the user
    // is back or every waiter has withdrawn.
    static void ask(QWidget* widget, const QObject* waiter);
    // `waiter` waits no more (shown, closed, ended).
    static void withdraw(const QObject* waiter);

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AttentionMark(QObject* parent);
    ~AttentionMark() override;
    static AttentionMark* instance();
    void userBack();
    void applicationStateChanged(Qt::ApplicationState state);

    // Marked on the X server.
    QList<QPointer<QWindow>> m_marked;
    // Left to Qt's alert, made once the program is inactive.
    QList<QPointer<QWidget>> m_due;
    // What waits for the user; a waiter that is gone has withdrawn.
    QList<QPointer<const QObject>> m_waiters;
};
