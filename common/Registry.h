#pragma once
#include "common/UserStoreFile.h"

#include <QString>
#include <QVariant>

// The few values the program keeps under "HKEY_CURRENT_USER\Software\...".
// A registry path "HKEY_CURRENT_USER\Software\<Organisation>\<Application>\<rest>" maps
// onto the native settings of that organisation and application (on Linux the file
// "<config folder>/<Organisation>/<Application>.conf"), with <rest> as the group
// (backslashes become "/"). Safe from any thread. A damaged file (a pipe, device or folder, over
// CheckedFile::SettingsLimit, unreadable) is kept aside and reads as empty.
//
//   Registry::setValue("HKEY_CURRENT_USER\\Software\\Trelm\\Trelm\\Mouse Drive Test", "MouseVer1020", "v1.3");
namespace Registry {

QVariant value(const QString& registryPath, const QString& name, const QVariant& fallback = QVariant());
bool contains(const QString& registryPath, const QString& name);

// A write (a value set or removed) never waits more than a moment. On the GUI thread, or with
// no application, it is written at once when the settings file's lock can be taken within
// StoreLockWaitMs. Where it cannot (a live process holds it, a folder stands in its place ...),
// the program says so once on standard error and goes on; the write waits, in its order, and
// is made as soon as the lock can be taken (tried again every StoreRetryMs on the GUI thread,
// and at every later read or write there). From another thread (a device library callback:
// its wait would hold up the close of its link, and so the quit) the write is handed to the GUI
// thread and made there, in the order given. Meanwhile the reads on the GUI thread find the
// values written: each first does the handed-over writes still due.
void setValue(const QString& registryPath, const QString& name, const QVariant& value);
void remove(const QString& registryPath, const QString& name);
// Does the handed-over writes still due, and those that waited for a lock where it can be taken
// now (GUI thread).
void writeHandedOver();
// The same at the end of the program (the quit's end, once the library's callbacks are over,
// and the tray menu's exit): what still cannot be written is told lost on standard error.
void writeBeforeTheEnd();

// Removes the lock file of the settings file a registry path maps to, unless a live process
// holds it (see clearAbandonedStoreLock). For the start, once this is the only copy of the
// program: a copy killed while it wrote leaves the lock empty or half written, and Qt takes
// such a lock for held for half a minute, during which every write waits.
StoreLock clearAbandonedLock(const QString& registryPath);

// The settings file a registry path maps to (empty for a path outside
// "HKEY_CURRENT_USER\Software\").
QString settingsFile(const QString& registryPath);

// Folder under which the settings files live; by default the user's configuration
// folder. Tests point it at a temporary folder; an empty text restores the default.
void setBaseFolder(const QString& folder);
QString baseFolder();

}  // namespace Registry
