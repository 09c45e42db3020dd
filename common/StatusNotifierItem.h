#pragma once
#include <QIcon>
#include <QObject>
#include <QString>

class StatusNotifierItemOnTheBus;

// The program's icon as an item of a StatusNotifier host, on the session bus connection every
// part of the program shares: for a host that came after Qt settled on an X11 tray for its own
// icon (Qt looks for a host once, at its first tray icon). A click on it activates it, a right
// click asks for its menu, which the program opens itself.
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    StatusNotifierItem(const QIcon& icon, const QString& title, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    void setToolTip(const QString& text);
    // On the bus and registered with the session's watcher; false where the bus would not take it.
    bool show();
    // Off the bus: the watcher drops it.
    void hide();
    bool isShown() const { return m_shown; }
    // The name it has on the bus.
    QString service() const { return m_service; }

signals:
    // The host's click on it, and its right click, after the call that told it returned.
    void activated();
    void menuAsked();

private:
    StatusNotifierItemOnTheBus* m_onTheBus;
    QString m_service;
    bool m_shown = false;
};
