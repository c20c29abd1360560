// The project's own file calls, one implementation per platform (files.cpp, file_replace.cpp
// and file_lock.cpp in posix/ and windows/): how a CE path becomes a stream, how a file is
// replaced without ever being seen cut, and the lock that readers and writers of one file share.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>

namespace pocketlaunch::detail {

// Opens a CE path (backslashes are separators) as a C stream, in fopen's mode, that programs
// this process starts do not get. Only a file on a disk is opened: anything else (a folder, a
// FIFO, a device) gives nullptr without waiting on it, and a file opened for writing is emptied
// only once it is known to be one. A name the system cannot take as written (on Windows, text
// that is not UTF-8) gives nullptr too, never another file.
std::FILE* openPlatformFile(const char* cePath, const char* mode);
// The size of an open stream's file, and a seek to a position in it: 64-bit both, where a long
// may hold only 32 bits. -1 and false on failure; the size leaves the position as it was.
long long platformFileSize(std::FILE* file);
bool seekPlatformFile(std::FILE* file, long long offset);
// True only when nothing lies at the CE path; a path that cannot be looked at counts as taken.
bool platformFileMissing(const char* cePath);

// Puts count bytes in place of the file at the CE path (following a symbolic link) so that the
// file is never seen cut: a reader under the readers' lock finds either all of its old bytes or
// all of the new ones, and once the result is true the new ones are on the disk. The file keeps
// its owner, permissions and other names (hard links). A save that dies half-way is put right by
// the next lock of the file. A file this process may not write, or what is not a file (a
// folder, a device), is left alone. On any failure nothing new stays beside the file, the old
// file keeps its bytes and the result is false. Callers hold the writers' lock.
bool replacePlatformFile(const char* cePath, const void* data, std::size_t count);

// The lock of a file, one for every name of it (a link, another path to it) and every process
// that may write it: writers hold it from the moment they read the file again until their new
// text is in place; readers hold it while they read. Waiters take their turn in the order they
// came, near enough that none waits past the bound while no holder is stopped. It ends with its
// holder, so a process that dies never leaves the file locked. No one who may only see the
// file's folder can hold it; a user who may only read the file can keep its writers waiting only
// where other users may write it too (the platform's file_lock.cpp says why).
struct PlatformLock;
enum class PlatformLockKind { Readers, Writers };
enum class PlatformLockFailure {
    None,
    Busy,         // another process held it until the deadline
    Unavailable,  // the file or its folder cannot be opened to lock
};
// How long one call of the settings store (a load and a save together) waits for locks.
inline constexpr int kPlatformLockWaitSeconds = 3;
using PlatformDeadline = std::chrono::steady_clock::time_point;
// The deadline of a call that starts now.
inline PlatformDeadline platformLockDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(kPlatformLockWaitSeconds);
}
// Takes the lock of the file at the CE path (following a symbolic link), waiting until the
// deadline at most. Once it is held the file holds whole bytes: a rewrite in place that a crash
// cut short has its old bytes back. A writer also clears what a killed save of this user left
// beside the file. nullptr, with the reason, when not taken.
PlatformLock* lockPlatformFile(const char* cePath, PlatformLockKind kind, PlatformDeadline deadline,
                               PlatformLockFailure* failure);
// False when what a reader read under the lock may be cut: a reader that may not write the file
// cannot keep out all of its writers, and looks whether the file changed while it read.
bool platformReadWhole(const PlatformLock* lock);
// Releases and frees a lock that lockPlatformFile gave; nothing for nullptr.
void unlockPlatformFile(PlatformLock* lock);

}  // namespace pocketlaunch::detail
