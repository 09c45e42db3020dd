/*
 * Puts the program's icon on the session bus as a StatusNotifier item. An inner object answers the
 * host's property reads and calls, and the outer object exports it at a fixed path under a name
 * built from the process id, then asks the watcher to register that name. The icon is turned into
 * pixel images once, at construction. The host's clicks come back as the outer object's signals on
 * a later event loop turn. Calling show() again only repeats the watcher registration; hide() and
 * the destructor take the item off the bus.
 */
#include "common/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QImage>
#include <QTimer>
#include <QtEndian>

namespace {

// The path and the service name's fixed "-0" are the same for every item, so a second item of the
// same process fails in show().
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
// The sizes hosts draw an item at.
constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64};

}  // namespace

// An image as the StatusNotifier items carry it: ARGB32 pixels in network byte order.
struct StatusNotifierImage {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};
using StatusNotifierImages = QList<StatusNotifierImage>;
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierImages images;
    QString title;
    QString text;
};
// These declarations, plus the qDBusRegisterMetaType calls in the constructor, let the structs
// travel as D-Bus property values.
Q_DECLARE_METATYPE(StatusNotifierImage)
Q_DECLARE_METATYPE(StatusNotifierImages)
Q_DECLARE_METATYPE(StatusNotifierToolTip)

QDBusArgument& operator<<(QDBusArgument& out, const StatusNotifierImage& image)
{
    out.beginStructure();
    // The struct fields go out in the wire order the host expects: two ints, then the pixel bytes.
    out << image.width << image.height << image.pixels;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, StatusNotifierImage& image)
{
    in.beginStructure();
    in >> image.width >> image.height >> image.pixels;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const StatusNotifierToolTip& tip)
{
    out.beginStructure();
    out << tip.iconName << tip.images << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, StatusNotifierToolTip& tip)
{
    in.beginStructure();
    in >> tip.iconName >> tip.images >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

// What the host reads and calls, under the item's interface; only this object is on the bus.
class StatusNotifierItemOnTheBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(StatusNotifierImages IconPixmap READ iconPixmap)
    Q_PROPERTY(StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
public:
    StatusNotifierItemOnTheBus(const QIcon& icon, const QString& title, StatusNotifierItem* item)
        : m_item(item)
        , m_title(title)
    {
        // A size whose pixmap comes out null is skipped, so the list holds at most six images and
        // may be empty.
        for (const int size : IconSizes) {
            const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
            if (image.isNull())
                continue;
            StatusNotifierImage shown{image.width(), image.height(), QByteArray()};
            // Four bytes per pixel: for example, a 22 by 22 image takes 22*22*4 = 1936 bytes.
            shown.pixels.resize(image.width() * image.height() * 4);
            auto* out = reinterpret_cast<quint32*>(shown.pixels.data());
            for (int y = 0; y < image.height(); ++y) {
                const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    *out++ = qToBigEndian(line[x]);
            }
            m_images << shown;
        }
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QCoreApplication::applicationName(); }
    QString title() const { return m_title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    // An empty icon name leaves the host to draw from IconPixmap.
    QString iconName() const { return QString(); }
    StatusNotifierImages iconPixmap() const { return m_images; }
    StatusNotifierToolTip toolTip() const { return {QString(), StatusNotifierImages(), m_toolTip, QString()}; }
    // False, so a plain click reaches the host's Activate call and not a menu.
    bool itemIsMenu() const { return false; }

    void setToolTip(const QString& text)
    {
        m_toolTip = text;
        // The NewToolTip signal prompts hosts to read the ToolTip property again.
        emit NewToolTip();
    }

public slots:
    // Handled once the host's call returned: what they open runs no loop inside it.
    void Activate(int, int) { QTimer::singleShot(0, m_item, &StatusNotifierItem::activated); }
    void SecondaryActivate(int, int) {}
    void ContextMenu(int, int) { QTimer::singleShot(0, m_item, &StatusNotifierItem::menuAsked); }
    void Scroll(int, const QString&) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem* m_item;
    QString m_title;
    QString m_toolTip;
    StatusNotifierImages m_images;
};

StatusNotifierItem::StatusNotifierItem(const QIcon& icon, const QString& title, QObject* parent)
    : QObject(parent)
    // Qt numbers the items of its own icons from 1.
    , m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-0").arg(QCoreApplication::applicationPid()))
{
    qDBusRegisterMetaType<StatusNotifierImage>();
    qDBusRegisterMetaType<StatusNotifierImages>();
    qDBusRegisterMetaType<StatusNotifierToolTip>();
    // The item pointer lets the inner object's slots queue the outer object's signals.
    m_onTheBus = new StatusNotifierItemOnTheBus(icon, title, this);
    // Making the outer object the parent ties the inner object's lifetime to it.
    m_onTheBus->setParent(this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    // This runs while the inner object still exists, so its export is removed before it is
    // deleted.
    hide();
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    m_onTheBus->setToolTip(text);
}

bool StatusNotifierItem::show()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!m_shown) {
        // Registration happens only on the first successful show(); later calls skip to the
        // watcher message.
        if (!bus.registerObject(ItemPath, m_onTheBus,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties))
            return false;
        if (!bus.registerService(m_service)) {
            // If the name cannot be taken, the object path is freed, so a later show() can start
            // over.
            bus.unregisterObject(ItemPath);
            return false;
        }
        m_shown = true;
    }
    // Told to the watcher there now (a new one knows none of the items of the old); its answer
    // is not waited for.
    QDBusMessage registration = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                                                               QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                               QStringLiteral("RegisterStatusNotifierItem"));
    registration << m_service;
    // The call is made without blocking, so true means only that the item is on the bus, not that
    // the watcher accepted it.
    bus.call(registration, QDBus::NoBlock);
    return true;
}

void StatusNotifierItem::hide()
{
    // Calling hide() on an item that is not shown does nothing, so the destructor is harmless
    // after an earlier hide().
    if (!m_shown)
        return;
    m_shown = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(m_service);
    bus.unregisterObject(ItemPath);
}

#include "StatusNotifierItem.moc"
