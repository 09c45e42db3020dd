#pragma once
// Lock files beside the settings stores as the program may find them (common/UserStoreFile.h).
#include <QByteArray>
#include <QString>

#include "common/UserStoreFile.h"

// A StoreLock as QCOMPARE shows it ("Held"), found by argument-dependent lookup.
char* toString(StoreLock lock);

namespace storelocks {

// The pid of a process that has ended (started and waited for here).
qint64 endedPid();

// What Qt's lock file holds once written: pid, application name, host name and machine id, one
// to a line.
QByteArray fullLock(qint64 pid, const QByteArray& application = "KavroMouse");

// What a kill inside the lock's write most often leaves: the first 44 bytes of fullLock (pid,
// name, host and part of the machine id, the last line cut).
QByteArray halfWrittenLock(qint64 pid);

// Writes `content` as the file at `path`, making its folder; false when it cannot.
bool writeFile(const QString& path, const QByteArray& content);

// Writes `content` as a lock left by an earlier run: a minute old (the program keeps a lock
// younger than a second, which a live writer may not have locked yet).
bool writeLeftLock(const QString& path, const QByteArray& content);

// The bytes of the file at `path` as they are on the disk (not through the settings layer,
// which keeps what it read); empty when there is none.
QByteArray fileBytes(const QString& path);

// There is something at `path`, a link to nothing included.
bool entryExists(const QString& path);

}  // namespace storelocks
