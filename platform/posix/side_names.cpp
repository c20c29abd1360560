/*
 * Draws and finds the side names beside a file with the shared naming helpers, and decides whether
 * saves may clean up there. A new name is redrawn until the caller's make callback succeeds or
 * fails for a reason other than the name being taken. Leftovers come from a folder scan for this
 * file's prefix plus the fixed earlier-slot names, then pass through isOwnLeftover. Cleanup also
 * needs every link on the path to be this user's or root's.
 */
#include "side_names.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file_io.h"
#include "system_path.h"

namespace pocketlaunch::detail {
namespace {

// rfind gives npos for a bare name, and npos + 1 wraps to 0, so the folder part is empty; "/a/b"
// gives 3.
std::size_t nameStartOf(const std::string& path) {
    return path.rfind('/') + 1;
}

// True when every symbolic link on the way to path, and on the way to their targets, is this
// user's or root's. links counts the links followed, at most as many as the system follows.
bool reachedThroughOwnLinks(const std::string& path, int* links) {
    constexpr int kMaxLinks = 40;
    // Starting the search at 1 keeps the root slash inside the first step: "/a/b/c" checks "/a",
    // "/a/b", then the whole path once end is npos.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string step = path.substr(0, end);
        struct stat info;
        if (lstat(step.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            // links is shared across the recursion, so the cap of 40 counts every link on all the
            // ways followed.
            if ((info.st_uid != geteuid() && info.st_uid != 0) || ++*links > kMaxLinks) {
                return false;
            }
            char target[PATH_MAX];
            ssize_t length = readlink(step.c_str(), target, sizeof target);
            if (length <= 0 || length >= static_cast<ssize_t>(sizeof target)) return false;
            std::string next(target, static_cast<std::size_t>(length));
            // A relative target is joined to the link's own folder: "x" read at "/a/l" becomes
            // "/a/x".
            if (next[0] != '/') next = step.substr(0, nameStartOf(step)) + next;
            if (!reachedThroughOwnLinks(next, links)) return false;
        }
        if (end == std::string::npos) return true;
    }
}

}  // namespace

std::string makeAtNewSideName(const std::string& path, SideName kind,
                              const std::function<bool(const std::string&)>& make) {
    for (int draw = 0; draw < kSideNameDraws; ++draw) {
        std::string name = nameBeside(path, nameStartOf(path), taggedSideNameSuffix(kind),
                                      kSideNameRoom, NAME_MAX);
        if (make(name)) return name;
        // Other failures, such as no permission or no space, end the draws, since a new name
        // cannot help.
        if (errno != EEXIST && errno != ELOOP && errno != EINVAL) break;
    }
    return std::string();
}

std::vector<std::string> ownSideNameLeftovers(const std::string& path, SideName kind) {
    std::size_t nameStart = nameStartOf(path);
    std::string folder = path.substr(0, nameStart);
    std::string prefix =
        nameBeside(path, nameStart, std::string(), kSideNameRoom, NAME_MAX).substr(nameStart) +
        sideNameKind(kind);
    std::vector<std::string> found;
    if (DIR* entries = opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = readdir(entries)) {
            std::string name = entry->d_name;
            if (name.starts_with(prefix) && isSideNameTail(name.substr(prefix.size()))) {
                found.push_back(folder + name);
            }
        }
        closedir(entries);
    }
    // A long name kept less of itself in the earlier slots.
    for (int slot = 0; slot < kEarlierSideNameSlots; ++slot) {
        std::string earlier = sideName(path, kind, slot);
        // A slot name already found by the scan is not added twice.
        if (std::find(found.begin(), found.end(), earlier) == found.end()) {
            found.push_back(earlier);
        }
    }
    std::erase_if(found, [](const std::string& name) {
        struct stat info;
        return !isOwnLeftover(name, &info);
    });
    return found;
}

bool mayCleanUpBeside(const std::string& named, const std::string& target) {
    struct stat info;
    int links = 0;
    // lstat looks at target itself without following it.
    return lstat(target.c_str(), &info) == 0 && info.st_uid == geteuid() &&
           reachedThroughOwnLinks(named, &links);
}

void clearSavingLeftovers(const std::string& path) {
    for (const std::string& name : ownSideNameLeftovers(path, SideName::Saving)) {
        unlink(name.c_str());
    }
}

}  // namespace pocketlaunch::detail
