#pragma once
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>

class QSettings;

// Store over the user settings file "/Macro.ini" in the per-user folder (language index,
// start with the session, a few page values). One process-wide object, created on first
// use and never destroyed. Every write reaches the disk at once, unless the file's lock
// cannot be taken: then no write waits more than a moment (StoreLockWaitMs), the trouble is
// told once on standard error, and the values wait (and read as set) until the lock can be
// taken (tried again every StoreRetryMs on the GUI thread, and at every change). A damaged
// file (a pipe, device or folder, over CheckedFile::SettingsLimit, unreadable) is kept aside
// and the defaults are used.
class MacroSetting {
public:
    static MacroSetting* instance();

    // Empty text when the key is missing.
    QString value(QString group, QString key);
    void setValue(QString group, QString key, QString value);

    // Opens the file again from the current per-user folder (the home folder may have
    // changed). Tests call this after pointing HOME at a temporary folder.
    static void reload();

    // Writes the values that waited for the file's lock, where it can be taken now.
    void writeWaiting();
    // The same at the end of the program: what still cannot be written is told lost.
    void writeBeforeTheEnd();

private:
    MacroSetting();
    ~MacroSetting();
    MacroSetting(const MacroSetting&) = delete;
    MacroSetting& operator=(const MacroSetting&) = delete;
    void open();
    bool writeWaitingLocked(int lockWaitMs);
    void scheduleRetryLocked();

    QMutex m_lock;
    QSettings* m_settings = nullptr;  // null while a damaged file could not be moved aside
    QHash<QString, QString> m_unsaved;  // the values of this run then
    QMap<QString, QString> m_waiting;   // values set that wait for the file's lock, by key
    bool m_retryDue = false;
    QString m_path;
};
