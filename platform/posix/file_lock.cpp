#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "file_io.h"
#include "guarded_rewrite.h"
#include "open_regular.h"
#include "platform/files.h"
#include "side_names.h"
#include "system_path.h"

namespace pocketlaunch::detail {

// An flock on the file itself, shared by readers and exclusive for writers, or on its folder
// while the file is still to be made (then no other name of it can exist). The kernel drops it
// when its holder dies. A save that renames a new file over the name leaves its waiters
// holding the old file: they see that the name leads elsewhere and lock again.
struct PlatformLock {
    int descriptor;
};

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the flock until the deadline. False, with errno EWOULDBLOCK when it stayed taken.
bool flockUntil(int descriptor, int operation, Clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (flock(descriptor, operation | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(16)) pause *= 2;
    }
}

// True when path still leads to the locked descriptor, or, for a folder's lock, to nothing.
bool stillNamed(int descriptor, const std::string& path, bool onFolder) {
    struct stat held;
    struct stat named;
    if (lstat(path.c_str(), &named) != 0) return onFolder && errno == ENOENT;
    return !onFolder && fstat(descriptor, &held) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Only an open descriptor can be locked; a file this process may write but not read can be
// locked too, for its read to be refused later with its own reason.
int openToLock(const std::string& path) {
    int descriptor = openRegularAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NOFOLLOW, 0);
    if (descriptor >= 0 || errno != EACCES) return descriptor;
    return openRegularAt(AT_FDCWD, path.c_str(), O_WRONLY | O_NOFOLLOW, 0);
}

}  // namespace

PlatformLock* lockPlatformFile(const char* cePath, PlatformLockKind kind,
                               PlatformLockFailure* failure) {
    *failure = PlatformLockFailure::Unavailable;
    std::string path = writeTarget(posixPath(cePath));
    if (path.empty()) return nullptr;
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(kPlatformLockWaitSeconds);
    for (;;) {
        bool writer = kind == PlatformLockKind::Writers;
        int descriptor = openToLock(path);
        bool onFolder = descriptor < 0 && errno == ENOENT;
        // A reader of a missing file has nothing to wait for.
        if (onFolder && !writer) return new PlatformLock{-1};
        if (onFolder) {
            descriptor = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (descriptor < 0) return nullptr;
        if (!flockUntil(descriptor, writer ? LOCK_EX : LOCK_SH, deadline)) {
            if (errno == EWOULDBLOCK) *failure = PlatformLockFailure::Busy;
            close(descriptor);
            return nullptr;
        }
        bool named = stillNamed(descriptor, path, onFolder);
        if (named && writer) {
            putRightUnfinishedRewrites(posixPath(cePath), path);
            clearSavingLeftovers(posixPath(cePath), path);
        }
        if (named && (writer || !unfinishedRewriteBeside(path))) {
            *failure = PlatformLockFailure::None;
            return new PlatformLock{descriptor};
        }
        close(descriptor);
        // Readers that find a cut rewrite put it right as a writer would.
        if (named) kind = PlatformLockKind::Writers;
        if (Clock::now() >= deadline) {
            *failure = PlatformLockFailure::Busy;
            return nullptr;
        }
    }
}

void unlockPlatformFile(PlatformLock* lock) {
    if (lock == nullptr) return;
    if (lock->descriptor >= 0) close(lock->descriptor);
    delete lock;
}

}  // namespace pocketlaunch::detail
