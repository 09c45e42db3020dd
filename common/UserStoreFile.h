#pragma once
#include <QString>

// Called before a settings store of the user's own (Macro.ini, the registry stand-in's files)
// opens its file. A file that the checked opener refuses (a pipe, device or folder, over
// `limit` bytes, unreadable) is damaged: it is kept aside under a new name beside it
// ("<name>.damaged", "<name>.damaged-2" ...) with one line on standard error, and the store
// starts from its defaults; nothing else is lost. Returns false when the store must not open
// the path at all: the damaged file is still there because it could not be moved.
bool prepareUserStoreFile(const QString& path, qint64 limit);

// Keeps the store file at `path` aside as damaged, the same way, with `error` ("<path>: what
// is wrong") in the line on standard error. For a store that finds the damage only in the
// content it read. False when the file could not be moved.
bool keepDamagedStoreAside(const QString& path, const QString& error);

// The name a damaged store file at `path` is kept under: the first of "<path>.damaged",
// "<path>.damaged-2" ... that names nothing yet.
QString damagedStoreName(const QString& path);

// The lock Qt's settings take beside a store file while they write ("<path>.lock"), as a
// write would find it now.
enum class StoreLock {
    Free,      // nothing there (what no process held any more has been removed): a write takes it at once
    Held,      // a live process holds it (the exclusive flock Qt's lock keeps while it is held), or
               // it was made less than a second ago (its writer may not have locked it yet)
    Unusable,  // something no write can take: a folder, a pipe, a socket or a device, a link to
               // one or that cannot be followed, or a lock no process holds that cannot be removed
};

// At the start, once this is the only copy of the program: removes the lock beside the store at
// `path` unless a live process holds it or it is less than a second old, whatever it holds
// (empty, half written by a copy killed while it wrote it, garbage, a pid that is now the
// program's own): Qt would take such a lock for held for half a minute, and every write of the
// store would wait. The lock is looked at as Qt's own lock is (opened for writing where it may
// be, so that the holder check works where flock is emulated, as on NFS), but never through a
// link and never waiting on a pipe. A link to nothing or to a file goes (the link's own name,
// never what it names). What is found there that no write could take is
// told on standard error, once, and returned as Unusable.
StoreLock clearAbandonedStoreLock(const QString& path);

// How long a write on the GUI thread waits at most for a lock that a live process holds, and
// how often the writes that could not wait try again.
constexpr int StoreLockWaitMs = 100;
constexpr int StoreRetryMs = 1000;

// For a write of the store at `path` that must not wait more than a moment (on the GUI thread):
// true when the write can take the store's lock at once, after waiting at most `waitMs` for a
// live holder to let it go. A lock no process holds is removed as at the start. Else
// false: the caller keeps what it was to write and tries again later. The first time since the
// store was last written, one line on standard error says what is in the way.
bool storeLockReady(const QString& path, int waitMs);

// A write of the store at `path` failed for another reason than its lock (a folder it cannot
// write into): told once, as in storeLockReady, and the caller keeps what it was to write.
void storeWriteFailed(const QString& path, const QString& reason);

// The store's writes that had to wait are done: one line on standard error, if it was told.
void storeWrittenAfterWait(const QString& path);

// At the end: `count` writes of the store at `path` could not be done; one line on standard error.
void storeWritesLost(const QString& path, int count);
