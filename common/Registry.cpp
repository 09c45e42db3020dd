#include "common/Registry.h"

#include "common/CheckedFile.h"
#include "common/UserStoreFile.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <memory>

namespace Registry {

namespace {

QBasicMutex baseLock;
QString& baseOverride()
{
    static QString folder;
    return folder;
}

struct MappedPath {
    QString file;
    QString group;
};

MappedPath mapPath(const QString& registryPath)
{
    QStringList parts = registryPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts.at(0).compare(QLatin1String("HKEY_CURRENT_USER"), Qt::CaseInsensitive) != 0
        || parts.at(1).compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0)
        return {};
    const QString organisation = parts.at(2);
    const QString application = parts.size() > 3 ? parts.at(3) : organisation;
    MappedPath mapped;
    mapped.file = baseFolder() + QLatin1Char('/') + organisation + QLatin1Char('/') + application
        + QStringLiteral(".conf");
    mapped.group = parts.mid(4).join(QLatin1Char('/'));
    return mapped;
}

// Settings opened at the group of the path, or null for a path outside the user's software key
// or a damaged file that cannot be moved aside.
std::unique_ptr<QSettings> open(const MappedPath& mapped)
{
    if (mapped.file.isEmpty() || !prepareUserStoreFile(mapped.file, CheckedFile::SettingsLimit))
        return nullptr;
    auto settings = std::make_unique<QSettings>(mapped.file, QSettings::NativeFormat);
    if (!mapped.group.isEmpty())
        settings->beginGroup(mapped.group);
    return settings;
}

std::unique_ptr<QSettings> open(const QString& registryPath)
{
    return open(mapPath(registryPath));
}

void writeNow(const MappedPath& mapped, const QString& name, const QVariant& value, bool remove)
{
    if (auto settings = open(mapped)) {
        if (remove)
            settings->remove(name);
        else
            settings->setValue(name, value);
        settings->sync();
    }
}

// The file is fixed when the write is handed over: the base folder may move before it is done.
struct HandedOverWrite {
    MappedPath mapped;
    QString name;
    QVariant value;
    bool remove = false;
};

QBasicMutex handOverLock;
QList<HandedOverWrite>& handedOver()
{
    static QList<HandedOverWrite> writes;  // guarded by handOverLock
    return writes;
}

bool onGuiThreadOrNoApplication()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Writes at once where waiting is harmless, else hands the write to the GUI thread.
void writeOrHandOver(const QString& registryPath, const QString& name, const QVariant& value, bool remove)
{
    if (onGuiThreadOrNoApplication()) {
        writeHandedOver();
        writeNow(mapPath(registryPath), name, value, remove);
        return;
    }
    bool first = false;
    {
        QMutexLocker lock(&handOverLock);
        first = handedOver().isEmpty();
        handedOver().append({mapPath(registryPath), name, value, remove});
    }
    // One queued call takes every write handed over until it runs.
    if (first)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { writeHandedOver(); }, Qt::QueuedConnection);
}

}  // namespace

void writeHandedOver()
{
    if (!onGuiThreadOrNoApplication())
        return;
    // Taken one at a time: a write handed over meanwhile still comes after these.
    for (;;) {
        HandedOverWrite write;
        {
            QMutexLocker lock(&handOverLock);
            if (handedOver().isEmpty())
                return;
            write = handedOver().takeFirst();
        }
        writeNow(write.mapped, write.name, write.value, write.remove);
    }
}

void setValueWithoutWaiting(const QString& registryPath, const QString& name, const QVariant& value)
{
    writeOrHandOver(registryPath, name, value, false);
}

void removeWithoutWaiting(const QString& registryPath, const QString& name)
{
    writeOrHandOver(registryPath, name, QVariant(), true);
}

void clearAbandonedLock(const QString& registryPath)
{
    const QString file = mapPath(registryPath).file;
    if (!file.isEmpty())
        clearAbandonedStoreLock(file);
}

QString baseFolder()
{
    {
        QMutexLocker lock(&baseLock);
        if (!baseOverride().isEmpty())
            return baseOverride();
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void setBaseFolder(const QString& folder)
{
    QMutexLocker lock(&baseLock);
    baseOverride() = folder;
}

QString settingsFile(const QString& registryPath)
{
    return mapPath(registryPath).file;
}

QVariant value(const QString& registryPath, const QString& name, const QVariant& fallback)
{
    writeHandedOver();
    auto settings = open(registryPath);
    return settings ? settings->value(name, fallback) : fallback;
}

void setValue(const QString& registryPath, const QString& name, const QVariant& value)
{
    writeHandedOver();
    writeNow(mapPath(registryPath), name, value, false);
}

void remove(const QString& registryPath, const QString& name)
{
    writeHandedOver();
    writeNow(mapPath(registryPath), name, QVariant(), true);
}

bool contains(const QString& registryPath, const QString& name)
{
    writeHandedOver();
    auto settings = open(registryPath);
    return settings && settings->contains(name);
}

}  // namespace Registry
