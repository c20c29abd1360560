/*
 * Turns program-folder names into platform paths and passes them to the platform's replace and
 * lock calls.
 */
#include "support/files/file_saving.h"

#include "support/files/platform_path.h"

namespace pocketlaunch::detail {

bool replaceWholeFile(const char* name, const void* buffer, int count) {
    const char* path = platformPath(name);
    // Arguments are checked first, so a refused call leaves the file untouched.
    if (path == nullptr || count < 0 || (buffer == nullptr && count > 0)) return false;
    return replacePlatformFile(path, buffer, static_cast<std::size_t>(count));
}

FileLock::FileLock(const char* name, PlatformLockKind kind, PlatformDeadline deadline) {
    const char* path = platformPath(name);
    // Without a path, lock_ stays null and failure_ stays Unavailable, so held() is false.
    if (path != nullptr) lock_ = lockPlatformFile(path, kind, deadline, &failure_);
}

FileLock::~FileLock() {
    unlockPlatformFile(lock_);
}

}  // namespace pocketlaunch::detail
