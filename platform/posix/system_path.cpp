#include "system_path.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace pocketlaunch::detail {

std::string posixPath(const char* cePath) {
    std::string path(cePath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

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

std::string folderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string sideName(const std::string& path, SideName kind, int slot) {
    // Room for the longest suffix, ".rewriting-9".
    return nameBeside(path, path.rfind('/') + 1, sideNameSuffix(kind, slot), 12, NAME_MAX);
}

}  // namespace pocketlaunch::detail
