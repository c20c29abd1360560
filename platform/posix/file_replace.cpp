#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files.h"
#include "posix_paths.h"

namespace pocketlaunch::detail {
namespace {

struct Bytes {
    const unsigned char* data;
    std::size_t count;
};

bool writeAll(int descriptor, Bytes bytes, off_t offset) {
    while (bytes.count > 0) {
        ssize_t written = pwrite(descriptor, bytes.data, bytes.count, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.data += written;
        bytes.count -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

bool readAll(int descriptor, std::string* text) {
    char buffer[65536];
    for (off_t offset = 0;;) {
        ssize_t got = pread(descriptor, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        text->append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

// Opens a regular file (made with mode 0644 when O_CREAT is given) without following a link at its
// own name or blocking.
int openRegular(const std::string& path, int access) {
    int descriptor =
        open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    struct stat info;
    if (descriptor >= 0 && (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// The file's content becomes the bytes, on the disk when this returns true.
bool writeInPlace(int descriptor, Bytes bytes) {
    return writeAll(descriptor, bytes, 0) &&
           ftruncate(descriptor, static_cast<off_t>(bytes.count)) == 0 && fsync(descriptor) == 0;
}

mode_t creationMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Makes a rename or a new link last; a folder that cannot be synced still holds it.
void syncFolder(const std::string& folder) {
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

// A file being made beside another. It has no name until it is complete (O_TMPFILE), so that a
// save killed half-way leaves nothing behind; where the file system cannot make such a file it
// is made under the writers' temporary name, which the next save under the lock clears.
class NewFile {
  public:
    explicit NewFile(const std::string& beside) : temporary_(siblingName(beside, kSavingSuffix)) {
        // Left by a save that was killed after naming its file; the lock keeps out live ones.
        unlink(temporary_.c_str());
        descriptor_ = open(folderOf(beside).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (descriptor_ >= 0) return;
        named_ = true;
        descriptor_ = open(temporary_.c_str(),
                           O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    }
    ~NewFile() {
        if (descriptor_ >= 0) close(descriptor_);
        if (named_) unlink(temporary_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool made() const { return descriptor_ >= 0; }
    // Only a privileged process may give a file away, or to a group it is not a member of.
    bool takeOwner(const struct stat& old) {
        return fchown(descriptor_, old.st_uid, old.st_gid) == 0;
    }
    // The bytes and the mode, flushed to the disk. The owner goes first: changing it clears the
    // set-id bits that the mode then restores.
    bool fill(Bytes bytes, mode_t mode) {
        return writeAll(descriptor_, bytes, 0) && fchmod(descriptor_, mode) == 0 &&
               fsync(descriptor_) == 0;
    }
    // Renames the complete file over target (which may be missing).
    bool putAt(const std::string& target) {
        if (!named_ && !giveName()) return false;
        if (rename(temporary_.c_str(), target.c_str()) != 0) return false;
        named_ = false;
        syncFolder(folderOf(target));
        return true;
    }

  private:
    // The name comes only now, just before the rename.
    bool giveName() {
        std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        named_ =
            linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            linkat(descriptor_, "", AT_FDCWD, temporary_.c_str(), AT_EMPTY_PATH) == 0;
        return named_;
    }

    std::string temporary_;
    int descriptor_ = -1;
    bool named_ = false;
};

// Rewrites the file itself, which keeps its owner, group, links, ACLs and extended attributes.
// Its old bytes lie, complete and synced, beside it until the new ones are on the disk; a write
// that fails half-way puts them back at once, a crash leaves them for the next writer.
bool rewriteInPlace(const std::string& path, const struct stat& old, Bytes bytes) {
    int descriptor = openRegular(path, O_RDWR);
    if (descriptor < 0) return false;
    struct stat info;
    std::string before;
    bool same =
        fstat(descriptor, &info) == 0 && info.st_dev == old.st_dev && info.st_ino == old.st_ino;
    bool kept = false;
    if (same && readAll(descriptor, &before)) {
        NewFile copy(path);
        Bytes oldBytes{reinterpret_cast<const unsigned char*>(before.data()), before.size()};
        kept = copy.made() && copy.fill(oldBytes, 0600) &&
               copy.putAt(siblingName(path, kOldTextSuffix));
    }
    bool done = kept && writeInPlace(descriptor, bytes);
    std::string oldText = siblingName(path, kOldTextSuffix);
    if (kept && !done) {
        Bytes oldBytes{reinterpret_cast<const unsigned char*>(before.data()), before.size()};
        if (writeInPlace(descriptor, oldBytes)) unlink(oldText.c_str());
    } else if (done) {
        unlink(oldText.c_str());
    }
    close(descriptor);
    return done;
}

// The old bytes that a rewrite in place cut short by a crash left beside the file go back in.
void putBackOldText(const std::string& path) {
    std::string oldText = siblingName(path, kOldTextSuffix);
    int copy = openRegular(oldText, O_RDONLY);
    if (copy < 0) return;
    std::string before;
    bool read = readAll(copy, &before);
    close(copy);
    int descriptor = read ? openRegular(path, O_WRONLY) : -1;
    if (descriptor < 0) return;
    if (writeInPlace(descriptor,
                     {reinterpret_cast<const unsigned char*>(before.data()), before.size()})) {
        unlink(oldText.c_str());
    }
    close(descriptor);
}

}  // namespace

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
    Bytes bytes{static_cast<const unsigned char*>(data), count};
    // A rename would split the links, each other name keeping the old text.
    if (hasOld && old.st_nlink > 1) return rewriteInPlace(path, old, bytes);
    NewFile file(path);
    if (!file.made()) return false;
    if (hasOld && !file.takeOwner(old)) return rewriteInPlace(path, old, bytes);
    return file.fill(bytes, hasOld ? old.st_mode & 07777 : creationMode()) && file.putAt(path);
}

// A lock file beside the settings file, never replaced, so that a rename of the settings file
// cannot slip past it. Its holder removes it on release, so no folder keeps one; a waiter that
// then gets the lock of the removed file tries again with the file now at the name.
struct PlatformLock {
    int descriptor;
    std::string name;
};

namespace {

// True when the locked descriptor is still the file at the lock's name.
bool stillNamed(const PlatformLock& lock) {
    struct stat held;
    struct stat named;
    return fstat(lock.descriptor, &held) == 0 && lstat(lock.name.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

PlatformLock* lockPlatformFile(const char* cePath) {
    std::string path = writeTarget(posixPath(cePath));
    if (path.empty()) return nullptr;
    PlatformLock lock{-1, siblingName(path, kLockSuffix)};
    for (;;) {
        // Others need only read it to lock it.
        lock.descriptor = openRegular(lock.name, O_RDONLY | O_CREAT);
        if (lock.descriptor < 0) return nullptr;
        bool locked = true;
        while (locked && flock(lock.descriptor, LOCK_EX) != 0) locked = errno == EINTR;
        if (!locked) {
            close(lock.descriptor);
            return nullptr;
        }
        if (stillNamed(lock)) break;
        close(lock.descriptor);
    }
    putBackOldText(path);
    return new PlatformLock(lock);
}

void unlockPlatformFile(PlatformLock* lock) {
    if (lock == nullptr) return;
    unlink(lock->name.c_str());
    close(lock->descriptor);
    delete lock;
}

}  // namespace pocketlaunch::detail
