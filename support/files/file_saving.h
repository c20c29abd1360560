// Saving whole files that other processes may save too: the writers' lock, and replacing a file
// without it ever being seen cut. Names are as for openFile.
#pragma once

#include "platform/files.h"

namespace pocketlaunch::detail {

// The CE path of a file name, or nullptr when there is none or it does not fit.
const char* platformPath(const char* name);

// Writes count bytes as the file's new content without ever leaving it cut or empty: they
// replace the old file at once, or the old file stays as it was. False when the file was not
// replaced. Callers hold the file's writers' lock.
bool replaceWholeFile(const char* name, const void* buffer, int count);

// Returns 1 when nothing lies under the name; returns 0 when something does or when that cannot
// be told.
int fileMissing(const char* name);

// Holds the writers' lock of a file while it lives: every process that saves the file takes it,
// reads the file again and saves, then lets go.
class FileWritersLock {
  public:
    explicit FileWritersLock(const char* name);
    ~FileWritersLock();
    FileWritersLock(const FileWritersLock&) = delete;
    FileWritersLock& operator=(const FileWritersLock&) = delete;

    // False when the lock could not be had (no name, a folder where its file cannot be made).
    bool held() const { return lock_ != nullptr; }

  private:
    PlatformLock* lock_;
};

}  // namespace pocketlaunch::detail
