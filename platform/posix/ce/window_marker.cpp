#include "window_marker.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ascii_fold.h"
#include "hooks.h"
#include "platform/posix/open_regular.h"

namespace pocketlaunch::detail {
namespace {

constexpr const char* kMarkerFolder = "pocketlaunch";
// A holder may remove the file between our open and our lock, and what blocks the name may have
// to be cleared first; then we try again.
constexpr int kTakeAttempts = 8;

// A folder that no one but this user can add files to, remove them from or rename them in.
bool isPrivateFolder(int folder) {
    struct stat status;
    return fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Opens an absolute folder path; -1 unless it is private.
int openPrivateFolder(const char* path) {
    if (path == nullptr || path[0] != '/') return -1;
    int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 && !isPrivateFolder(folder)) {
        close(folder);
        return -1;
    }
    return folder;
}

bool isOwnLink(int folder, const char* name) {
    struct stat status;
    return fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode) &&
           status.st_uid == geteuid();
}

// Opens name inside folder, making it (0700) first when create. A symbolic link is followed only
// when it is this user's (a cache kept on another disk is often linked so); where it leads must
// pass the same checks. Closes folder. -1 unless the result is private.
int enterFolder(int folder, const char* name, bool create) {
    if (folder < 0) return -1;
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int inner = openat(folder, name, kFlags | O_NOFOLLOW);
    if (inner < 0 && errno == ENOENT && create &&
        (mkdirat(folder, name, 0700) == 0 || errno == EEXIST)) {
        inner = openat(folder, name, kFlags | O_NOFOLLOW);
    }
    if (inner < 0 && (errno == ELOOP || errno == ENOTDIR) && isOwnLink(folder, name)) {
        inner = openat(folder, name, kFlags);
    }
    close(folder);
    if (inner >= 0 && !isPrivateFolder(inner)) {
        close(inner);
        return -1;
    }
    return inner;
}

const char* homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? entry->pw_dir : nullptr;
}

// The user's runtime folder when there is a private one, else the cache folder in the home
// folder. Nothing is looked for in shared folders such as /tmp, where another user could plant
// files first.
int openMarkerFolder(bool create) {
    int runtime = openPrivateFolder(std::getenv("XDG_RUNTIME_DIR"));
    if (runtime >= 0) return enterFolder(runtime, kMarkerFolder, create);
    int cache = enterFolder(openPrivateFolder(homeFolder()), ".cache", create);
    return enterFolder(cache, kMarkerFolder, create);
}

void hashBytes(std::uint64_t& hash, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= 0x100000001B3ull;
    }
}

void hashName(std::uint64_t& hash, LPCWSTR text) {
    std::uint32_t length = 0;
    while (text[length] != 0) ++length;
    // The length first, so that the split between class and title counts.
    hashBytes(hash, length, 4);
    for (std::uint32_t i = 0; i < length; ++i) {
        hashBytes(hash, foldAscii(text[i]), 2);
    }
}

// The file name is a hash of both names, so any character may appear in them.
void markerFileName(LPCWSTR className, LPCWSTR title, char (&name)[sizeof WindowMarker::name]) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    hashName(hash, className);
    hashName(hash, title);
    name[0] = 'w';
    for (int i = 16; i >= 1; --i, hash >>= 4) name[i] = "0123456789abcdef"[hash & 0xF];
    name[17] = 0;
}

struct flock wholeFile(short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// True when file is still the one that name refers to in folder.
bool stillNamed(int folder, const char* name, int file) {
    struct stat opened;
    struct stat named;
    return fstat(file, &opened) == 0 && fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// True when the name holds what no window can lock (anything but a regular file, or one this
// user may not open for reading and writing): left there by hand or by an older program.
bool blockedByJunk(int folder, const char* name) {
    struct stat status;
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(status.st_mode)) return true;
    return faccessat(folder, name, R_OK | W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == EACCES;
}

// Removes what blocks the name. Takers clear it one at a time and look again under the folder's
// lock, so that none removes a marker another has just made in its place. False when it stays.
bool clearJunk(int folder, const char* name) {
    if (flock(folder, LOCK_EX) != 0) return false;
    bool cleared = !blockedByJunk(folder, name) || unlinkat(folder, name, 0) == 0 ||
                   (errno == EISDIR && unlinkat(folder, name, AT_REMOVEDIR) == 0) ||
                   errno == ENOENT;
    flock(folder, LOCK_UN);
    return cleared;
}

MarkerTake takeInFolder(int folder, const char* name, WindowMarker& marker) {
    MarkerTake result = MarkerTake::NoPrivateFolder;
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        if (blockedByJunk(folder, name)) {
            if (!clearJunk(folder, name)) return MarkerTake::NoPrivateFolder;
            continue;
        }
        int file = openRegularAt(folder, name, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        struct stat status;
        if (file < 0 || fstat(file, &status) != 0) {
            if (file >= 0) close(file);
            continue;
        }
        // An open file description lock: not shared with children, dropped when the holder dies.
        struct flock lock = wholeFile(F_WRLCK);
        if (fcntl(file, F_OFD_SETLK, &lock) != 0) {
            bool held = errno == EAGAIN || errno == EACCES;
            close(file);
            return held ? MarkerTake::HeldElsewhere : MarkerTake::NoPrivateFolder;
        }
        if (stillNamed(folder, name, file)) {
            // A marker whose permission bits were changed by hand gets the usual ones back; a
            // file with another name, or another owner, is not one the launcher made.
            if ((status.st_mode & 07777) != 0600 && status.st_nlink == 1 &&
                status.st_uid == geteuid()) {
                fchmod(file, 0600);
            }
            marker.folder = folder;
            marker.file = file;
            std::memcpy(marker.name, name, sizeof marker.name);
            return MarkerTake::Taken;
        }
        close(file);
        // Its holder removed it as we locked it: a window was there a moment ago.
        result = MarkerTake::HeldElsewhere;
    }
    return result;
}

}  // namespace

int openUserPrivateFolder(bool create) {
    return openMarkerFolder(create);
}

MarkerTake takeWindowMarker(LPCWSTR className, LPCWSTR title, WindowMarker& marker) {
    int folder = openMarkerFolder(true);
    if (folder < 0) return MarkerTake::NoPrivateFolder;
    char name[sizeof marker.name];
    markerFileName(className, title, name);
    MarkerTake result = takeInFolder(folder, name, marker);
    if (result != MarkerTake::Taken) close(folder);
    return result;
}

void dropWindowMarker(WindowMarker& marker) {
    if (marker.file < 0) return;
    // Removed while still locked, so that no one takes the old file for a new marker. A marker
    // handed on stays named, so that finders still see the lock its new holder keeps.
    if (!marker.handedOn) unlinkat(marker.folder, marker.name, 0);
    close(marker.file);
    close(marker.folder);
    marker = WindowMarker{};
}

bool windowMarkerHeld(LPCWSTR className, LPCWSTR title) {
    int folder = openMarkerFolder(false);
    if (folder < 0) return false;
    char name[sizeof WindowMarker::name];
    markerFileName(className, title, name);
    int file = openRegularAt(folder, name, O_RDONLY | O_NOFOLLOW, 0);
    close(folder);
    if (file < 0) return false;
    // Asks about the lock without taking it, so a finder never gets in a holder's way.
    struct flock probe = wholeFile(F_WRLCK);
    bool held = fcntl(file, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    close(file);
    return held;
}
}  // namespace pocketlaunch::detail
