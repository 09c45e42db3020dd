#include "shell/TrayIcon.h"

#include "common/StatusNotifierItem.h"
#include "common/TrayPresence.h"

#include <QMenu>

#include <optional>

namespace {

// Qt settles on a StatusNotifier host or an X11 tray at its first tray icon, once for the
// process: as the first presence of the program found it (made right before that icon).
std::optional<bool> qtSettledOnHost;

}  // namespace

TrayIcon::TrayIcon(const QIcon& icon, const QString& title, QObject* parent)
    : QObject(parent)
    , m_presence(new TrayPresence(this))
{
    if (!qtSettledOnHost)
        qtSettledOnHost = m_presence->statusNotifierHost();
    m_qtOnHost = *qtSettledOnHost;
    m_qtIcon = new QSystemTrayIcon(icon, this);
    m_item = new StatusNotifierItem(icon, title, this);
    // Qt follows an X11 tray from its first look for one on (a look that asks no host once Qt
    // settled on an X11 tray).
    if (!m_qtOnHost)
        (void)QSystemTrayIcon::isSystemTrayAvailable();
    connect(m_qtIcon, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    connect(m_item, &StatusNotifierItem::activated, this, [this] { emit activated(QSystemTrayIcon::Trigger); });
    connect(m_item, &StatusNotifierItem::menuAsked, this, [this] { emit activated(QSystemTrayIcon::Context); });
    connect(m_presence, &TrayPresence::changed, this, [this] {
        place();
        emit trayChanged();
    });
}

TrayIcon::~TrayIcon()
{
    m_item->hide();
}

bool TrayIcon::trayThere() const
{
    return wantedPlace() != Place::Nowhere;
}

void TrayIcon::lookAgain()
{
    if (!m_qtOnHost)
        m_presence->lookAtTheX11Tray();
}

TrayIcon::Place TrayIcon::wantedPlace() const
{
    if (m_qtOnHost)
        return m_presence->statusNotifierHost() ? Place::QtIcon : Place::Nowhere;
    if (m_presence->xembedTray())
        return Place::QtIcon;
    return m_presence->statusNotifierHost() ? Place::OwnItem : Place::Nowhere;
}

QString TrayIcon::trayOf(Place place) const
{
    if (place == Place::QtIcon && !m_qtOnHost)
        return QString::number(m_presence->xembedTray());
    return place == Place::Nowhere ? QString() : m_presence->statusNotifierWatcher();
}

void TrayIcon::setToolTip(const QString& text)
{
    m_toolTip = text;
    m_qtIcon->setToolTip(text);
    m_item->setToolTip(text);
}

void TrayIcon::setContextMenu(QMenu* menu)
{
    m_menu = menu;
    m_qtIcon->setContextMenu(menu);
}

void TrayIcon::setVisible(bool visible)
{
    m_visible = visible;
    place();
}

// Shown where a tray is now; with none, Qt's icon holds the show, as Qt's would alone.
void TrayIcon::place()
{
    Place wanted = m_visible ? wantedPlace() : Place::Nowhere;
    if (m_visible && wanted == Place::Nowhere)
        wanted = Place::QtIcon;
    const QString tray = trayOf(wanted);
    if (wanted == m_place && tray == m_tray)
        return;
    // Out of the tray it stood in (a new tray of the same kind takes it anew).
    if (m_place == Place::QtIcon)
        m_qtIcon->hide();
    else if (m_place == Place::OwnItem)
        m_item->hide();
    m_place = wanted;
    m_tray = tray;
    if (wanted == Place::QtIcon)
        m_qtIcon->show();
    else if (wanted == Place::OwnItem)
        m_item->show();
}
