#include "common/Registry.h"

#include "common/CheckedFile.h"
#include "common/UserStoreFile.h"

#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QTimer>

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

// A write kept for the GUI thread: handed over by another thread, or waiting there for the
// lock of its store. The file is fixed when the write is made: the base folder may move before
// it is done.
struct PendingWrite {
    MappedPath mapped;
    QString name;
    QVariant value;
    bool remove = false;
};

QBasicMutex handOverLock;
QList<PendingWrite>& handedOver()
{
    static QList<PendingWrite> writes;  // guarded by handOverLock
    return writes;
}

// The writes whose store could not be written yet, in their order. Only the GUI thread (or,
// with no application, the one thread) adds and removes; any thread reads them.
QBasicMutex waitingLock;
QList<PendingWrite>& waiting()
{
    static QList<PendingWrite> writes;  // guarded by waitingLock
    return writes;
}
bool retryDue = false;  // GUI thread

// How long a retry waits for a live holder of a lock.
constexpr int RetryLockWaitMs = 20;

bool onGuiThreadOrNoApplication()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

enum class Outcome { Written, Waits, Dropped };

// Writes `writes` (all of one file, in order) at once; the store's lock is free.
Outcome writeFile(const QString& file, const QList<PendingWrite>& writes)
{
    // A damaged file that cannot be moved aside is never opened (told there): nothing is saved.
    if (!prepareUserStoreFile(file, CheckedFile::SettingsLimit))
        return Outcome::Dropped;
    QSettings settings(file, QSettings::NativeFormat);
    for (const PendingWrite& write : writes) {
        const QString key =
            write.mapped.group.isEmpty() ? write.name : write.mapped.group + QLatin1Char('/') + write.name;
        if (write.remove)
            settings.remove(key);
        else
            settings.setValue(key, write.value);
    }
    settings.sync();
    if (settings.status() != QSettings::AccessError)
        return Outcome::Written;
    storeWriteFailed(file, QStringLiteral("the file or its folder refuses writing"));
    return Outcome::Waits;
}

void scheduleRetry();

// Takes in the writes handed over, then writes what waits, store by store, where the store's
// lock can be taken: waiting at most `newWaitMs` for a live holder of a store that had nothing
// waiting before, `oldWaitMs` for one that had. What still waits is tried again later.
void writeWaiting(int newWaitMs, int oldWaitMs)
{
    if (!onGuiThreadOrNoApplication())
        return;
    QStringList files;
    QSet<QString> waitedBefore;
    {
        QMutexLocker lock(&waitingLock);
        for (const PendingWrite& write : waiting())
            waitedBefore.insert(write.mapped.file);
        {
            QMutexLocker handOver(&handOverLock);
            waiting() += handedOver();
            handedOver().clear();
        }
        for (const PendingWrite& write : waiting())
            if (!files.contains(write.mapped.file))
                files.append(write.mapped.file);
    }
    for (const QString& file : files) {
        if (!storeLockReady(file, waitedBefore.contains(file) ? oldWaitMs : newWaitMs))
            continue;
        QList<PendingWrite> writes;
        {
            QMutexLocker lock(&waitingLock);
            for (const PendingWrite& write : waiting())
                if (write.mapped.file == file)
                    writes.append(write);
        }
        const Outcome outcome = writeFile(file, writes);
        if (outcome == Outcome::Waits)
            continue;
        {
            // Only this thread adds or removes: the file's first ones are those just written.
            QMutexLocker lock(&waitingLock);
            int left = writes.size();
            for (auto it = waiting().begin(); it != waiting().end() && left > 0;) {
                if (it->mapped.file == file) {
                    it = waiting().erase(it);
                    --left;
                } else {
                    ++it;
                }
            }
        }
        if (outcome == Outcome::Written)
            storeWrittenAfterWait(file);
    }
    scheduleRetry();
}

void scheduleRetry()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || retryDue)
        return;
    {
        QMutexLocker lock(&waitingLock);
        if (waiting().isEmpty())
            return;
    }
    retryDue = true;
    QTimer::singleShot(StoreRetryMs, app, [] {
        retryDue = false;
        writeWaiting(StoreLockWaitMs, RetryLockWaitMs);
    });
}

// What the writes still waiting make of a value: true when one names it, with its value (an
// invalid one for a removal).
bool waitingValue(const MappedPath& mapped, const QString& name, QVariant* value)
{
    QMutexLocker lock(&waitingLock);
    const QList<PendingWrite>& writes = waiting();
    for (auto it = writes.crbegin(); it != writes.crend(); ++it) {
        if (it->mapped.file == mapped.file && it->mapped.group == mapped.group && it->name == name) {
            *value = it->remove ? QVariant() : it->value;
            return true;
        }
    }
    return false;
}

// On the GUI thread (or with no application), written after what was handed over and what
// waits, never waiting more than a moment for a lock; from another thread, handed over.
void write(const QString& registryPath, const QString& name, const QVariant& value, bool remove)
{
    const MappedPath mapped = mapPath(registryPath);
    if (mapped.file.isEmpty())
        return;
    bool first = false;
    {
        QMutexLocker lock(&handOverLock);
        first = handedOver().isEmpty();
        handedOver().append({mapped, name, value, remove});
    }
    if (onGuiThreadOrNoApplication())
        writeWaiting(StoreLockWaitMs, 0);
    // One queued call takes every write handed over until it runs.
    else if (first)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { writeHandedOver(); }, Qt::QueuedConnection);
}

}  // namespace

void writeHandedOver()
{
    writeWaiting(StoreLockWaitMs, 0);
}

void writeBeforeTheEnd()
{
    if (!onGuiThreadOrNoApplication())
        return;
    writeWaiting(StoreLockWaitMs, StoreLockWaitMs);
    QMap<QString, int> lost;
    {
        QMutexLocker lock(&waitingLock);
        for (const PendingWrite& write : waiting())
            ++lost[write.mapped.file];
    }
    for (auto it = lost.cbegin(); it != lost.cend(); ++it)
        storeWritesLost(it.key(), it.value());
}

StoreLock clearAbandonedLock(const QString& registryPath)
{
    const QString file = mapPath(registryPath).file;
    return file.isEmpty() ? StoreLock::Free : clearAbandonedStoreLock(file);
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
    const MappedPath mapped = mapPath(registryPath);
    QVariant waited;
    if (waitingValue(mapped, name, &waited))
        return waited.isValid() ? waited : fallback;
    auto settings = open(mapped);
    return settings ? settings->value(name, fallback) : fallback;
}

void setValue(const QString& registryPath, const QString& name, const QVariant& value)
{
    write(registryPath, name, value, false);
}

void remove(const QString& registryPath, const QString& name)
{
    write(registryPath, name, QVariant(), true);
}

bool contains(const QString& registryPath, const QString& name)
{
    writeHandedOver();
    const MappedPath mapped = mapPath(registryPath);
    QVariant waited;
    if (waitingValue(mapped, name, &waited))
        return waited.isValid();
    auto settings = open(mapped);
    return settings && settings->contains(name);
}

}  // namespace Registry
