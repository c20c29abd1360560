/*
 * Turns the library's file names into platform paths and asks the platform whether a file is
 * missing.
 */
#include "support/files/platform_path.h"

#include "platform/files.h"
#include "support/files/paths.h"

namespace pocketlaunch::detail {

const char* platformPath(const char* name) {
    if (name == nullptr || name[0] == 0) return nullptr;
    // A resolved name lives in resolveInProgramFolder's static buffer, so the next resolution
    // overwrites it.
    return name[0] == '\\' ? name : resolveInProgramFolder(name);
}

int fileMissing(const char* name) {
    const char* path = platformPath(name);
    return path != nullptr && platformFileMissing(path) ? 1 : 0;
}

}  // namespace pocketlaunch::detail
