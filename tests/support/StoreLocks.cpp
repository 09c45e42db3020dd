/*
 * Builds and inspects the lock files tests place beside the settings stores: contents are made
 * from a pid, written (optionally aged a minute), read back raw from disk, and checked for
 * existence. toString lets QCOMPARE print StoreLock values.
 */
#include "support/StoreLocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/stat.h>

char* toString(StoreLock lock)
{
    switch (lock) {
    case StoreLock::Free:
        return qstrdup("Free");
    case StoreLock::Held:
        return qstrdup("Held");
    case StoreLock::Unusable:
        return qstrdup("Unusable");
    }
    // A value outside the three enumerators prints as its number, e.g. StoreLock(7) shows "7".
    return qstrdup(QByteArray::number(int(lock)).constData());
}

namespace storelocks {

qint64 endedPid()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"), QStringList());
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

QByteArray fullLock(qint64 pid, const QByteArray& application)
{
    return QByteArray::number(pid) + '\n' + application + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
           + QSysInfo::machineUniqueId() + '\n';
}

QByteArray halfWrittenLock(qint64 pid)
{
    return fullLock(pid).left(44);
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write also counts as failure, since the written count must equal the content size.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

bool writeLeftLock(const QString& path, const QByteArray& content)
{
    if (!writeFile(path, content))
        return false;
    struct timespec times[2] = {};
    // Access and modification times are both set a minute back; utimensat returns 0 only on
    // success.
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - 60;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one both give empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool entryExists(const QString& path)
{
    // QFileInfo::exists follows links, so a dangling link reads as absent; isSymLink still catches
    // it.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

}  // namespace storelocks
