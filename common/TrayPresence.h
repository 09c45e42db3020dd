#pragma once
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// Whether the desktop offers a tray now, told by the desktop's own events and kept: a
// StatusNotifier host (KDE, GNOME with the AppIndicator extension, Xfce, waybar), followed
// through its watcher's service and signals on the program's one session bus connection; and
// an X11 (XEmbed) tray, followed through the owner of its selection as Qt's X11 plugin reports
// it. Asking costs nothing, and nothing wakes the program while nothing changes.
class TrayPresence : public QObject {
    Q_OBJECT
public:
    explicit TrayPresence(QObject* parent = nullptr);

    // A StatusNotifier host is registered with the session's watcher.
    bool statusNotifierHost() const { return m_host; }
    // The session's StatusNotifier watcher as the bus names it now (empty for none): a new one
    // knows none of the items the old one held.
    QString statusNotifierWatcher() const { return m_watcher; }
    // The window that owns the X11 tray selection of the program's screen (0 for none).
    unsigned long xembedTray() const { return m_xembedTray; }

    // Asks the X server for the X11 tray's owner now (one question on the program's connection),
    // for a tray whose coming Qt has not told yet.
    void lookAtTheX11Tray() { xembedTrayChanged(); }

signals:
    // A host or a tray came or went, or another took its place.
    void changed();

private slots:
    void askTheWatcher();
    void xembedTrayChanged();

private:
    void answered(QDBusPendingCallWatcher* call, quint64 question);
    void set(bool host, const QString& watcher, unsigned long xembedTray);

    QDBusServiceWatcher* m_watcherService = nullptr;
    bool m_host = false;
    QString m_watcher;
    unsigned long m_xembedTray = 0;
    // Answers come in the order asked; only the latest question's answer counts (a host that
    // flaps leaves several on their way).
    quint64 m_questions = 0;
};
