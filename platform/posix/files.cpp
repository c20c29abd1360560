#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace {

std::string posixPath(const char* cePath) {
    std::string path(cePath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

bool writeAll(int descriptor, const unsigned char* data, std::size_t count) {
    while (count > 0) {
        ssize_t written = write(descriptor, data, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

mode_t creationMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Only a privileged process may give a file away; any other keeps the new file as its own.
bool tryToKeepOwner(int descriptor, const struct stat& old) {
    return fchown(descriptor, old.st_uid, old.st_gid) == 0;
}

// Makes the rename itself last; a folder that cannot be synced still holds the new file.
void syncFolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return;
    std::string folder = path.substr(0, slash == 0 ? 1 : slash);
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

// A pattern for mkostemp beside path: the file name, cut where the suffix would make it too
// long for the folder to hold.
std::string temporaryPattern(const std::string& path) {
    const std::string suffix = ".XXXXXX";
    std::string::size_type nameStart = path.rfind('/') + 1;
    std::string::size_type keep = path.size() - nameStart;
    if (keep > NAME_MAX - suffix.size()) keep = NAME_MAX - suffix.size();
    return path.substr(0, nameStart + keep) + suffix;
}

// The file that writing to path reaches: its links followed, also to a target that is not there
// yet, which opening it for writing would create. Empty for a loop of links.
std::string writeTarget(std::string path) {
    constexpr int kMaxLinks = 40;
    for (int links = 0; links <= kMaxLinks; ++links) {
        if (char* target = realpath(path.c_str(), nullptr)) {
            path = target;
            std::free(target);
            return path;
        }
        char link[PATH_MAX];
        ssize_t length = readlink(path.c_str(), link, sizeof link);
        // Not a link (a file still to be made), or one that cannot be read: the path as it is.
        if (length <= 0 || length >= static_cast<ssize_t>(sizeof link)) return path;
        std::string next(link, static_cast<std::size_t>(length));
        if (next[0] != '/') next = path.substr(0, path.rfind('/') + 1) + next;
        path = next;
    }
    return std::string();
}

}  // namespace

namespace pocketlaunch::detail {

std::FILE* openPlatformFile(const char* cePath, const char* mode) {
    // "e" makes the descriptor close-on-exec, so no file of ours reaches the game.
    std::string streamMode = std::string(mode) + "e";
    return std::fopen(posixPath(cePath).c_str(), streamMode.c_str());
}

long long platformFileSize(std::FILE* file) {
    off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(file);
    return fseeko(file, position, SEEK_SET) == 0 ? size : -1;
}

bool seekPlatformFile(std::FILE* file, long long offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool platformFileMissing(const char* cePath) {
    struct stat info;
    return stat(posixPath(cePath).c_str(), &info) != 0 && errno == ENOENT;
}

bool replacePlatformFile(const char* cePath, const void* data, std::size_t count) {
    std::string path = writeTarget(posixPath(cePath));
    if (path.empty()) return false;
    struct stat old;
    bool hasOld = stat(path.c_str(), &old) == 0;
    // A file that could not be opened for writing stays protected, although the rename could
    // replace it.
    if (hasOld &&
        (!S_ISREG(old.st_mode) || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)) {
        return false;
    }

    std::string temporary = temporaryPattern(path);
    int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return false;
    bool done = writeAll(descriptor, static_cast<const unsigned char*>(data), count);
    // The owner goes first: changing it clears the set-id bits that the mode then restores.
    if (done && hasOld) tryToKeepOwner(descriptor, old);
    done = done && fchmod(descriptor, hasOld ? old.st_mode & 07777 : creationMode()) == 0;
    done = done && fsync(descriptor) == 0;
    done = close(descriptor) == 0 && done;
    done = done && rename(temporary.c_str(), path.c_str()) == 0;
    if (!done) {
        unlink(temporary.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

}  // namespace pocketlaunch::detail
