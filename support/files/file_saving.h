// Saving whole files that other processes may save too: the writers' lock, and replacing a file
// without it ever being seen cut. Names are as for openFile.
#pragma once

#include "platform/files.h"

namespace pocketlaunch::detail {

// Writes count bytes as the file's new content without ever leaving it cut or empty: they
// replace the old file at once, or the old file stays as it was. False when the file was not
// replaced. Callers hold the file's writers' lock.
bool replaceWholeFile(const char* name, const void* buffer, int count);

// Holds the lock of a file while it lives (see lockPlatformFile). Every process that saves a
// file takes the writers' lock, reads the file again and saves, then lets go; readers hold
// theirs while they read, so that no rewrite in place is seen half-way. The locks of one call
// share one deadline, so that a load and a save together wait no longer than one bound.
class FileLock {
  public:
    FileLock(const char* name, PlatformLockKind kind, PlatformDeadline deadline);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock could not be had (no name, a folder where nothing can be opened, or
    // another process held it past the deadline).
    bool held() const { return lock_ != nullptr; }
    // True when another process held it past the deadline.
    bool busy() const { return failure_ == PlatformLockFailure::Busy; }
    // False when what was read under the lock may be cut and should be read again.
    bool readWhole() const { return platformReadWhole(lock_); }

  private:
    PlatformLock* lock_ = nullptr;
    PlatformLockFailure failure_ = PlatformLockFailure::Unavailable;
};

}  // namespace pocketlaunch::detail
