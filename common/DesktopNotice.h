#pragma once
#include <QObject>
#include <QString>

// One notice of the desktop's own (a notification daemon's, org.freedesktop.Notifications on the
// session bus) with one action, which stays until the user acts on it or it is closed. Where no
// daemon answers, failed() says so. Asked without waiting: nothing blocks the program. GUI
// thread only.
class DesktopNotice : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotice(QObject* parent = nullptr);
    ~DesktopNotice() override;

    // Shows `summary` and `body` with the action `actionText` (also the notice's own click),
    // in place of the one shown before. False where no session bus can be reached.
    bool show(const QString& summary, const QString& body, const QString& actionText);
    // Takes the notice off the desktop (nothing is said of it).
    void close();
    bool shown() const { return m_shown; }

signals:
    // The user acted on the notice: its action, or (where a daemon closes a notice on a click,
    // as dunst does) its close by them.
    void userActed();
    // No daemon took the notice, or it went without the user (it expired, the daemon ended).
    void failed();

private slots:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    void end();
    static void closeAtTheDaemon(uint id);

    // The daemon's number of the notice shown (0 until it answered).
    uint m_id = 0;
    bool m_shown = false;
    bool m_connected = false;
};
