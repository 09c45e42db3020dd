#pragma once
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <QMenu>
class StatusNotifierItem;
class TrayPresence;

// The program's icon in the desktop's tray, wherever one is now. Qt's own icon goes into a
// StatusNotifier host where Qt found one at the start, or else into an X11 tray (Qt looks for a
// host once); a host that came later takes an item of the program's own. The icon follows the
// tray it stands in: into the one that took the place of another, out of one that went.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(const QIcon& icon, const QString& title, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether a tray is there now that the icon can stand in.
    bool trayThere() const;
    // The user's hide to the tray: an X11 tray whose coming Qt has not told yet counts too.
    void lookAgain();
    TrayPresence* presence() const { return m_presence; }

    void setToolTip(const QString& text);
    QString toolTip() const { return m_toolTip; }
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const { return m_menu; }
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    bool isVisible() const { return m_visible; }

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    // A tray came or went, or another took the place of the one the icon stands in.
    void trayChanged();

private:
    enum class Place { Nowhere, QtIcon, OwnItem };
    Place wantedPlace() const;
    // Where the icon stands, and in which tray: a new one is told of it anew.
    QString trayOf(Place place) const;
    void place();

    TrayPresence* m_presence;
    QSystemTrayIcon* m_qtIcon;
    StatusNotifierItem* m_item;
    QPointer<QMenu> m_menu;
    QString m_toolTip;
    bool m_visible = false;
    // Qt's own icon goes into a StatusNotifier host (else into an X11 tray).
    bool m_qtOnHost;
    Place m_place = Place::Nowhere;
    QString m_tray;
};
