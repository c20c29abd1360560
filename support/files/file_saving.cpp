#include "support/files/file_saving.h"

#include "support/files/paths.h"

namespace pocketlaunch::detail {

const char* platformPath(const char* name) {
    if (name == nullptr || name[0] == 0) return nullptr;
    return name[0] == '\\' ? name : resolveInProgramFolder(name);
}

bool replaceWholeFile(const char* name, const void* buffer, int count) {
    const char* path = platformPath(name);
    if (path == nullptr || count < 0 || (buffer == nullptr && count > 0)) return false;
    return replacePlatformFile(path, buffer, static_cast<std::size_t>(count));
}

int fileMissing(const char* name) {
    const char* path = platformPath(name);
    return path != nullptr && platformFileMissing(path) ? 1 : 0;
}

FileLock::FileLock(const char* name, PlatformLockKind kind, PlatformDeadline deadline) {
    const char* path = platformPath(name);
    if (path != nullptr) lock_ = lockPlatformFile(path, kind, deadline, &failure_);
}

FileLock::~FileLock() {
    unlockPlatformFile(lock_);
}

}  // namespace pocketlaunch::detail
