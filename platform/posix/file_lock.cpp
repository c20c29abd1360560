#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "ce/hooks.h"
#include "file_io.h"
#include "guarded_rewrite.h"
#include "open_regular.h"
#include "platform/files.h"
#include "side_names.h"
#include "system_path.h"

namespace pocketlaunch::detail {

// Open file description locks on the file itself, one byte each: writers hold a write lock on
// the first byte; the second is the turn of the writer that waited longest, which others let go
// first. A read lock needs only the right to read, so readers that may write lock as writers, and
// a read lock on the first byte is never a writer's: a reader that may not write, or another
// user keeping the writers out. Writers of a file that only this user may write then step
// around it: they hold a lock of this user's alone (in its private folder) and a read lock of
// their own beside the other one, which keeps out the writers that did not see it yet. A file
// that others may write as well has no lock they all could share that no reader could hold:
// there the writers wait for the readers. A save that renames a new file over the name leaves
// its waiters holding the old file: they see that the name leads elsewhere and lock again.
struct PlatformLock {
    int file = -1;
    int ownFolder = -1;  // the private folder and lock of this user, when it steps around
    int own = -1;
    std::string ownName;
    bool checkRead = false;  // a reader that may not write: what it read is checked
    std::string path;
    struct stat seen = {};
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr off_t kHolderByte = 0;
constexpr off_t kTurnByte = 1;
// Waiters look this often: short against a save, so that the turn passes at once.
constexpr auto kPollInterval = std::chrono::microseconds(500);

struct flock byteLock(short type, off_t byte) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return lock;
}

bool trySetLock(int descriptor, short type, off_t byte) {
    struct flock lock = byteLock(type, byte);
    return fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

void dropLock(int descriptor, off_t byte) {
    struct flock lock = byteLock(F_UNLCK, byte);
    fcntl(descriptor, F_OFD_SETLK, &lock);
}

// The kind of lock another open file holds that keeps a lock of type off the byte; F_UNLCK for
// none.
short heldElsewhere(int descriptor, short type, off_t byte) {
    struct flock lock = byteLock(type, byte);
    return fcntl(descriptor, F_OFD_GETLK, &lock) == 0 ? lock.l_type : F_UNLCK;
}

enum class Wait { Taken, ReadLockedOnly, Busy };

// Takes a lock of type on the holder byte, in turn, until the deadline. With stepAround, a read
// lock that keeps a writer out ends the wait (ReadLockedOnly). Readers that may not write cannot
// take a turn; they pass between writers, as the kernel lets a read lock in while none writes.
Wait waitInTurn(int descriptor, short type, Clock::time_point deadline, bool stepAround) {
    bool myTurn = false;
    Wait result = Wait::Busy;
    for (;;) {
        bool mayTry =
            myTurn || type == F_RDLCK || heldElsewhere(descriptor, F_WRLCK, kTurnByte) == F_UNLCK;
        if (mayTry && trySetLock(descriptor, type, kHolderByte)) {
            result = Wait::Taken;
            break;
        }
        if (stepAround && heldElsewhere(descriptor, type, kHolderByte) == F_RDLCK) {
            result = Wait::ReadLockedOnly;
            break;
        }
        if (!myTurn && type == F_WRLCK) myTurn = trySetLock(descriptor, F_WRLCK, kTurnByte);
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    if (myTurn) dropLock(descriptor, kTurnByte);
    return result;
}

// True when no other user may write the file (its owner and mode say so), so that a lock of this
// user alone keeps out all its writers.
bool onlyMineToWrite(int descriptor) {
    struct stat info;
    return fstat(descriptor, &info) == 0 && info.st_uid == geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// True when path still leads to the open file.
bool stillNamed(int descriptor, const std::string& path) {
    struct stat held;
    struct stat named;
    return fstat(descriptor, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
           sameFile(held, named);
}

// This user's own lock of the open file (named after its disk and index, in the private
// folder), until the deadline. Removed while still held, so waiters that opened it look again.
bool takeOwnLock(PlatformLock* lock, Clock::time_point deadline) {
    struct stat info;
    if (fstat(lock->file, &info) != 0) return false;
    char name[64];
    std::snprintf(name, sizeof name, "settings-%llx-%llx",
                  static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    lock->ownName = name;
    lock->ownFolder = openUserPrivateFolder(true);
    if (lock->ownFolder < 0) return false;
    for (;;) {
        lock->own = openRegularAt(lock->ownFolder, name, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        if (lock->own < 0) return false;
        bool taken = waitInTurn(lock->own, F_WRLCK, deadline, false) == Wait::Taken;
        struct stat held;
        struct stat named;
        if (taken && fstat(lock->own, &held) == 0 &&
            fstatat(lock->ownFolder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(held, named)) {
            return true;
        }
        // Not ours to remove: another holder has it, or has removed it.
        close(lock->own);
        lock->own = -1;
        if (!taken) return false;
    }
}

// Opens the file to lock it: for writing where that is allowed (a file this process may write
// but not read too), else for reading, and then readOnly is set. A writer makes a missing file,
// empty, so that there is a file to lock. -1 when it cannot be opened.
int openToLock(const std::string& path, bool writer, bool* readOnly) {
    const char* name = path.c_str();
    *readOnly = false;
    for (;;) {
        int descriptor = openRegularAt(AT_FDCWD, name, O_RDWR | O_NOFOLLOW, 0);
        if (descriptor < 0 && errno == EACCES) {
            descriptor = openRegularAt(AT_FDCWD, name, O_WRONLY | O_NOFOLLOW, 0);
        }
        if (descriptor < 0 && errno == ENOENT && writer) {
            descriptor =
                openRegularAt(AT_FDCWD, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
            // Another writer made it first.
            if (descriptor < 0 && errno == EEXIST) continue;
        }
        if (descriptor >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) {
            return descriptor;
        }
        *readOnly = true;
        return openRegularAt(AT_FDCWD, name, O_RDONLY | O_NOFOLLOW, 0);
    }
}

void release(PlatformLock* lock) {
    if (lock->own >= 0) {
        unlinkat(lock->ownFolder, lock->ownName.c_str(), 0);
        close(lock->own);
    }
    if (lock->ownFolder >= 0) close(lock->ownFolder);
    if (lock->file >= 0) close(lock->file);
    delete lock;
}

}  // namespace

PlatformLock* lockPlatformFile(const char* cePath, PlatformLockKind kind, PlatformDeadline deadline,
                               PlatformLockFailure* failure) {
    *failure = PlatformLockFailure::Unavailable;
    std::string named = posixPath(cePath);
    std::string path = writeTarget(named);
    if (path.empty()) return nullptr;
    bool writer = kind == PlatformLockKind::Writers;
    for (;;) {
        bool readOnly = false;
        int descriptor = openToLock(path, writer, &readOnly);
        if (descriptor < 0) {
            // A missing file that this process may not make either: nothing to wait for, and
            // nothing a save could put there.
            bool nothingThere = errno == ENOENT && (!writer || readOnly);
            if (nothingThere) *failure = PlatformLockFailure::None;
            return nothingThere ? new PlatformLock : nullptr;
        }
        auto* lock = new PlatformLock;
        lock->file = descriptor;
        lock->path = path;
        lock->checkRead = readOnly;
        Wait waited = waitInTurn(descriptor, readOnly ? F_RDLCK : F_WRLCK, deadline,
                                 !readOnly && onlyMineToWrite(descriptor));
        if (waited == Wait::ReadLockedOnly) {
            waited = takeOwnLock(lock, deadline) ? waitInTurn(descriptor, F_RDLCK, deadline, false)
                                                 : Wait::Busy;
        }
        if (waited != Wait::Taken) {
            *failure = PlatformLockFailure::Busy;
            release(lock);
            return nullptr;
        }
        if (stillNamed(descriptor, path) && fstat(descriptor, &lock->seen) == 0) {
            // Readers that may write hold the writers' lock: they put a cut rewrite right too.
            if (!readOnly && (writer || unfinishedRewriteBeside(path)) &&
                mayCleanUpBeside(named, path)) {
                putRightUnfinishedRewrites(path);
                clearSavingLeftovers(path);
            }
            *failure = PlatformLockFailure::None;
            return lock;
        }
        release(lock);
        if (Clock::now() >= deadline) {
            *failure = PlatformLockFailure::Busy;
            return nullptr;
        }
    }
}

bool platformReadWhole(const PlatformLock* lock) {
    if (lock == nullptr || !lock->checkRead) return true;
    struct stat now;
    return fstat(lock->file, &now) == 0 && now.st_size == lock->seen.st_size &&
           now.st_mtim.tv_sec == lock->seen.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == lock->seen.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == lock->seen.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == lock->seen.st_ctim.tv_nsec && stillNamed(lock->file, lock->path);
}

void unlockPlatformFile(PlatformLock* lock) {
    if (lock != nullptr) release(lock);
}

}  // namespace pocketlaunch::detail
