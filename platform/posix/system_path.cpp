#include "system_path.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/common/rewrite_backup.h"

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
    std::string suffix = kind == SideName::Saving ? ".saving" : ".rewriting";
    if (slot > 0) {
        // Appended piece by piece: GCC 12 gives a false -Wrestrict on "-" + std::string.
        suffix += '-';
        suffix += std::to_string(slot);
    }
    std::string::size_type nameStart = path.rfind('/') + 1;
    std::string name = path.substr(nameStart);
    // The longest suffix, ".rewriting-9", and a hash with its separator.
    constexpr std::size_t kRoom = 12;
    constexpr std::size_t kHashed = 17;
    if (name.size() > NAME_MAX - kRoom) {
        name = name.substr(0, NAME_MAX - kRoom - kHashed) + "~" + nameHash(name);
    }
    return path.substr(0, nameStart) + name + suffix;
}

}  // namespace pocketlaunch::detail
