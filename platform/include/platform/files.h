// The project's own file calls, one implementation per platform: how a CE path becomes a
// stream, how a file is replaced without ever being seen cut, and the lock that readers and
// writers of one file share.
#pragma once

#include <cstddef>
#include <cstdio>

namespace pocketlaunch::detail {

// Opens a CE path (backslashes become slashes) as a close-on-exec C stream. Only a regular file
// is opened: anything else (a FIFO, a device, a folder) gives nullptr without blocking, and a
// file opened for writing is emptied only once it is known to be a regular file.
std::FILE* openPlatformFile(const char* cePath, const char* mode);
// The size of an open stream's file, and a seek to a position in it: 64-bit both, where a long
// may hold only 32 bits. -1 and false on failure; the size leaves the position as it was.
long long platformFileSize(std::FILE* file);
bool seekPlatformFile(std::FILE* file, long long offset);
// True only when nothing lies at the CE path; a path that cannot be looked at counts as taken.
bool platformFileMissing(const char* cePath);

// Puts count bytes in place of the file at the CE path (following a symbolic link) so that the
// file is never seen cut: they go to a new file in the same folder, which is flushed to the disk
// and renamed over the old one, keeping its permission bits and owner. Where the new file could
// not keep the old one's owner and group, or the old file has other hard links, the file is
// rewritten in place instead, with a synced copy of its old bytes beside it (saying which file,
// in which state, they came from) until the rewrite is on the disk. A file this process may not
// write is left alone. On any failure no new name stays, the old file keeps its bytes and the
// result is false. Callers hold the writers' lock.
bool replacePlatformFile(const char* cePath, const void* data, std::size_t count);

// The lock of a file, taken on the file itself (on Windows, a mutex named after it), so that
// every name of one file shares it: writers hold it from the moment they read the file again
// until their new text is in place; readers hold it shared while they read.
struct PlatformLock;
enum class PlatformLockKind { Readers, Writers };
enum class PlatformLockFailure {
    None,
    Busy,         // another process held it longer than kPlatformLockWaitSeconds
    Unavailable,  // the file or its folder cannot be opened to lock
};
inline constexpr int kPlatformLockWaitSeconds = 3;
// Takes the lock of the file at the CE path (following a symbolic link), waiting at most
// kPlatformLockWaitSeconds. A writer then puts right a rewrite in place that a crash cut short,
// and clears what a killed save of this user left beside the file; a reader that finds such a
// rewrite takes the writers' lock to do the same. nullptr, with the reason, when not taken.
PlatformLock* lockPlatformFile(const char* cePath, PlatformLockKind kind,
                               PlatformLockFailure* failure);
// Releases and frees a lock that lockPlatformFile gave; nothing for nullptr.
void unlockPlatformFile(PlatformLock* lock);

}  // namespace pocketlaunch::detail
