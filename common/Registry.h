#pragma once
#include <QString>
#include <QVariant>

// The few values the program keeps under "HKEY_CURRENT_USER\Software\...".
// A registry path "HKEY_CURRENT_USER\Software\<Organisation>\<Application>\<rest>" maps
// onto the native settings of that organisation and application (on Linux the file
// "<config folder>/<Organisation>/<Application>.conf"), with <rest> as the group
// (backslashes become "/"). Each call opens the settings afresh, so it is safe from any
// thread; writes reach the disk at once. A damaged file (a pipe, device or folder, over
// CheckedFile::SettingsLimit, unreadable) is kept aside and reads as empty.
//
//   Registry::setValue("HKEY_CURRENT_USER\\Software\\Trelm\\Trelm\\Mouse Drive Test", "MouseVer1020", "v1.3");
namespace Registry {

QVariant value(const QString& registryPath, const QString& name, const QVariant& fallback = QVariant());
void setValue(const QString& registryPath, const QString& name, const QVariant& value);
void remove(const QString& registryPath, const QString& name);
bool contains(const QString& registryPath, const QString& name);

// For a thread that must not wait for the settings file (a device library callback: its wait
// holds up the close of its link, and so the quit): the write is handed to the GUI thread and
// done there, in the order given. On the GUI thread, or with no application, it is done at
// once. Every read or write on the GUI thread does the handed-over writes still due first, so
// it finds them done.
void setValueWithoutWaiting(const QString& registryPath, const QString& name, const QVariant& value);
void removeWithoutWaiting(const QString& registryPath, const QString& name);
// Does the handed-over writes still due (GUI thread; the quit's end, once the library's
// callbacks are over, so that none is lost).
void writeHandedOver();

// Removes the lock file of the settings file a registry path maps to, unless a live process
// holds it. For the start, once this is the only copy of the program: a copy killed while it
// wrote leaves the lock empty or half written, and Qt takes such a lock for held for half a
// minute, during which every write waits.
void clearAbandonedLock(const QString& registryPath);

// The settings file a registry path maps to (empty for a path outside
// "HKEY_CURRENT_USER\Software\").
QString settingsFile(const QString& registryPath);

// Folder under which the settings files live; by default the user's configuration
// folder. Tests point it at a temporary folder; an empty text restores the default.
void setBaseFolder(const QString& folder);
QString baseFolder();

}  // namespace Registry
