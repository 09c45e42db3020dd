#include "common/MacroSetting.h"

#include "common/AppPaths.h"
#include "common/CheckedFile.h"
#include "common/UserStoreFile.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>
#include <QVariant>

namespace {
QBasicMutex creationLock;
MacroSetting* store = nullptr;
// How long a retry waits for a live holder of the file's lock.
constexpr int RetryLockWaitMs = 20;
}  // namespace

MacroSetting* MacroSetting::instance()
{
    QMutexLocker lock(&creationLock);
    if (!store)
        store = new MacroSetting;
    return store;
}

MacroSetting::MacroSetting()
{
    open();
}

MacroSetting::~MacroSetting()
{
    delete m_settings;
}

void MacroSetting::open()
{
    delete m_settings;
    m_settings = nullptr;
    m_unsaved.clear();
    m_waiting.clear();
    m_path = AppPaths::userDataDir() + QStringLiteral("/Macro.ini");
    // A damaged file is moved aside first; one that cannot be moved is never opened (a pipe
    // would stop the settings layer for ever), and the values of this run stay in memory.
    if (prepareUserStoreFile(m_path, CheckedFile::SettingsLimit))
        m_settings = new QSettings(m_path, QSettings::IniFormat);
}

void MacroSetting::reload()
{
    MacroSetting* settings = instance();
    QMutexLocker lock(&settings->m_lock);
    settings->open();
}

QString MacroSetting::value(QString group, QString key)
{
    QMutexLocker lock(&m_lock);
    const QString name = group + QLatin1Char('/') + key;
    if (!m_settings)
        return m_unsaved.value(name);
    const auto waiting = m_waiting.constFind(name);
    if (waiting != m_waiting.cend())
        return *waiting;
    m_settings->setIniCodec("UTF-8");
    return m_settings->value(name, QVariant()).toString();
}

void MacroSetting::setValue(QString group, QString key, QString value)
{
    QMutexLocker lock(&m_lock);
    const QString name = group + QLatin1Char('/') + key;
    if (!m_settings) {
        m_unsaved.insert(name, value);
        return;
    }
    // A file already waiting for its lock is only looked at: the retry waits for it.
    const bool waitedBefore = !m_waiting.isEmpty();
    m_waiting.insert(name, value);
    writeWaitingLocked(waitedBefore ? 0 : StoreLockWaitMs);
}

void MacroSetting::writeWaiting()
{
    QMutexLocker lock(&m_lock);
    m_retryDue = false;
    writeWaitingLocked(RetryLockWaitMs);
}

void MacroSetting::writeBeforeTheEnd()
{
    QMutexLocker lock(&m_lock);
    if (m_waiting.isEmpty())
        return;
    writeWaitingLocked(StoreLockWaitMs);
    storeWritesLost(m_path, m_waiting.size());
}

bool MacroSetting::writeWaitingLocked(int lockWaitMs)
{
    if (m_waiting.isEmpty())
        return true;
    if (!storeLockReady(m_path, lockWaitMs)) {
        scheduleRetryLocked();
        return false;
    }
    // The write reads the file again first when it changed: checked again, since it may have
    // been replaced while the program ran. One that cannot be moved aside is not written (told
    // there); the next change tries again.
    if (!prepareUserStoreFile(m_path, CheckedFile::SettingsLimit))
        return false;
    // Written through settings of their own, whose status tells this write's outcome (the
    // status of the settings kept for reading keeps the first error for good); both share
    // the file's contents.
    QSettings file(m_path, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    for (auto it = m_waiting.cbegin(); it != m_waiting.cend(); ++it)
        file.setValue(it.key(), it.value());
    file.sync();
    if (file.status() == QSettings::AccessError) {
        storeWriteFailed(m_path, QStringLiteral("the file or its folder refuses writing"));
        scheduleRetryLocked();
        return false;
    }
    m_waiting.clear();
    storeWrittenAfterWait(m_path);
    return true;
}

void MacroSetting::scheduleRetryLocked()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || m_retryDue)
        return;
    m_retryDue = true;
    // On the GUI thread, whichever thread asks.
    QMetaObject::invokeMethod(app, [app] {
        QTimer::singleShot(StoreRetryMs, app, [] { MacroSetting::instance()->writeWaiting(); });
    }, Qt::QueuedConnection);
}
