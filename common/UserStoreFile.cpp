#include "common/UserStoreFile.h"

#include "common/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString damagedStoreName(const QString& path)
{
    const QString first = path + QStringLiteral(".damaged");
    QString name = first;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = first + QLatin1Char('-') + QString::number(n);
    return name;
}

bool keepDamagedStoreAside(const QString& path, const QString& error)
{
    // A rename moves a pipe, a folder or a huge file alike without reading it (QFile::rename
    // would copy what it cannot rename, and so read the pipe).
    const QString aside = damagedStoreName(path);
    const bool moved = std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
    if (moved)
        std::fprintf(stderr, "%s; kept as %s, the defaults are used\n", qPrintable(error),
                     qPrintable(QDir::toNativeSeparators(aside)));
    else
        std::fprintf(stderr, "%s; it cannot be moved aside, the defaults are used and nothing is saved\n",
                     qPrintable(error));
    return moved;
}

bool prepareUserStoreFile(const QString& path, qint64 limit)
{
    const CheckedFile::Result check = CheckedFile::check(path, limit);
    if (!check.damaged())
        return true;
    return keepDamagedStoreAside(path, check.error);
}

namespace {

// A lock no process holds is removed only once it is this old: a younger one may belong to a
// live writer between its creation and its flock.
constexpr qint64 YoungLockMs = 1000;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct LockCheck {
    StoreLock state = StoreLock::Free;
    QString reason;  // for Unusable: what stands there
};

// Opens the lock file to take its flock: never through a link, never waiting on a pipe put
// there meanwhile. Read-write where it may be written: where flock is emulated with byte-range
// locks (NFS), an exclusive one needs a file open for writing. Read-only where it may not (a
// file of another user's, a read-only file system): a local flock takes it all the same.
int openLockFile(const QByteArray& name)
{
    constexpr int Flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    const int fd = ::open(name.constData(), O_RDWR | Flags);
    if (fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS))
        return fd;
    return ::open(name.constData(), O_RDONLY | Flags);
}

// Looks at the lock beside a store once, without waiting for anything, and removes it where no
// process holds it and it is at least YoungLockMs old. Never opens anything but a regular file, and that
// neither through a link nor blocking: a pipe put there would stop Qt's reading of the lock's
// text for ever.
LockCheck checkLock(const QString& lockPath)
{
    const QByteArray name = QFile::encodeName(lockPath);
    struct stat entry {};
    // Nothing there, or a folder that cannot be looked into: then Qt's lock fails at once too.
    if (::lstat(name.constData(), &entry) != 0)
        return {};
    struct stat target = entry;
    const bool link = S_ISLNK(entry.st_mode);
    if (link && ::stat(name.constData(), &target) != 0) {
        const int error = errno;
        if (error != ENOENT)
            return {StoreLock::Unusable, QStringLiteral("a link that cannot be followed (%1)").arg(errorText(error))};
        // A link to nothing: Qt can neither create the lock through it nor remove it. The link's
        // own name goes; what it names is never touched.
        const QString names = QFileInfo(lockPath).symLinkTarget();
        if (::unlink(name.constData()) == 0 || errno == ENOENT) {
            std::fprintf(stderr, "%s: a link to nothing (%s), removed\n", qPrintable(nativePath(lockPath)),
                         qPrintable(nativePath(names)));
            return {};
        }
        return {StoreLock::Unusable, QStringLiteral("a link to nothing that cannot be removed (%1)").arg(errorText(errno))};
    }
    const QString kind = link ? QStringLiteral("a link to ") : QString();
    if (S_ISDIR(target.st_mode))
        return {StoreLock::Unusable, kind + QStringLiteral("a folder")};
    if (!S_ISREG(target.st_mode))
        return {StoreLock::Unusable, kind + QStringLiteral("a pipe, socket or device, not a lock file")};
    if (link) {
        // A link to a file is no lock a live process holds: Qt makes its lock anew (never through
        // a link) and holds it under its own name. The link's own name goes, unopened; what it
        // names is never touched.
        if (::unlink(name.constData()) == 0 || errno == ENOENT)
            return {};
        return {StoreLock::Unusable, QStringLiteral("a link that cannot be removed (%1)").arg(errorText(errno))};
    }
    const int fd = openLockFile(name);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};  // gone meanwhile
        if (errno == ELOOP)
            return {StoreLock::Held, QString()};  // a link now: looked at again at the next write
        return {StoreLock::Unusable, QStringLiteral("a lock file that cannot be opened (%1)").arg(errorText(errno))};
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return {StoreLock::Unusable, QStringLiteral("not a lock file")};
    }
    // Qt's lock keeps an exclusive flock on its file for as long as it is held (and its
    // removeStaleLockFile takes one before it removes a lock): a process that holds it now is
    // alive, whatever the file says, and its lock is never removed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return {StoreLock::Held, QString()};
        return {StoreLock::Unusable, QStringLiteral("a lock file that cannot be locked (%1)").arg(errorText(error))};
    }
    const qint64 modifiedMs = qint64(opened.st_mtim.tv_sec) * 1000 + opened.st_mtim.tv_nsec / 1000000;
    if (std::llabs(QDateTime::currentMSecsSinceEpoch() - modifiedMs) < YoungLockMs) {
        ::close(fd);
        return {StoreLock::Held, QString()};
    }
    // Still the file looked at (not one made anew after another hand removed it): else it is
    // looked at again at the next write.
    struct stat now {};
    if (::lstat(name.constData(), &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
        ::close(fd);
        return {StoreLock::Held, QString()};
    }
    // No process holds it: left by one that ended (killed while it wrote it, or its pid now
    // another's or the program's own), or copied there. Removed while the flock is kept, so
    // that nobody takes it meanwhile.
    const int removed = ::unlink(name.constData());
    const int error = errno;
    ::close(fd);
    if (removed == 0 || error == ENOENT)
        return {};
    return {StoreLock::Unusable,
            QStringLiteral("a lock no process holds, which cannot be removed (%1)").arg(errorText(error))};
}

QBasicMutex toldLock;
// Per store: it was told that its writes wait.
QSet<QString>& toldStores()
{
    static QSet<QString> stores;  // guarded by toldLock
    return stores;
}

void tellOnce(const QString& path, const QString& line)
{
    {
        QMutexLocker lock(&toldLock);
        if (toldStores().contains(path))
            return;
        toldStores().insert(path);
    }
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

void tellLockTrouble(const QString& path, const LockCheck& check)
{
    const QString lock = nativePath(path + QStringLiteral(".lock"));
    if (check.state == StoreLock::Held)
        tellOnce(path, QStringLiteral("%1: in use; the changes to %2 are kept and written once it is free")
                           .arg(lock, nativePath(path)));
    else
        tellOnce(path, QStringLiteral("%1: %2, where the lock of %3 goes: nothing can be written there until it is "
                                      "removed; the changes are kept meanwhile, and lost if the program ends first")
                           .arg(lock, check.reason, nativePath(path)));
}

}  // namespace

StoreLock clearAbandonedStoreLock(const QString& path)
{
    const LockCheck check = checkLock(path + QStringLiteral(".lock"));
    if (check.state == StoreLock::Unusable)
        tellLockTrouble(path, check);
    return check.state;
}

bool storeLockReady(const QString& path, int waitMs)
{
    constexpr int PollMs = 5;
    const QString lockPath = path + QStringLiteral(".lock");
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const LockCheck check = checkLock(lockPath);
        if (check.state == StoreLock::Free)
            return true;
        if (check.state == StoreLock::Unusable || clock.elapsed() >= waitMs) {
            tellLockTrouble(path, check);
            return false;
        }
        QThread::msleep(PollMs);
    }
}

void storeWriteFailed(const QString& path, const QString& reason)
{
    tellOnce(path, QStringLiteral("%1: cannot be written (%2); the changes are kept and written once it can be, and lost "
                                  "if the program ends first")
                       .arg(nativePath(path), reason));
}

void storeWrittenAfterWait(const QString& path)
{
    {
        QMutexLocker lock(&toldLock);
        if (!toldStores().remove(path))
            return;
    }
    std::fprintf(stderr, "%s: written now, with the changes that waited\n", qPrintable(nativePath(path)));
}

void storeWritesLost(const QString& path, int count)
{
    if (count > 0)
        std::fprintf(stderr, "%s: %d change(s) could not be written and are lost\n", qPrintable(nativePath(path)),
                     count);
}
