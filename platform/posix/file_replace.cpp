// A new file in the same folder, flushed to the disk and renamed over the old one, keeping its
// permission bits and owner. Where the new file cannot keep the old one's owner and group, or the
// old file has other hard links, the file is rewritten in place instead (guarded_rewrite.h),
// with a synced copy of its old bytes beside it until the rewrite is on the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "file_io.h"
#include "guarded_rewrite.h"
#include "open_regular.h"
#include "platform/files.h"
#include "side_names.h"
#include "system_path.h"

namespace pocketlaunch::detail {
namespace {

mode_t creationMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A file being made beside another. It has no name until it is complete (O_TMPFILE), so that a
// save killed half-way leaves nothing behind; where the file system cannot make such a file it
// is made under a fresh Saving name, which the next save under the lock clears.
class NewFile {
  public:
    explicit NewFile(const std::string& beside) : beside_(beside) {
        descriptor_ = open(folderOf(beside).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (descriptor_ >= 0) return;
        temporary_ = makeAtNewSideName(beside, SideName::Saving, [this](const std::string& at) {
            descriptor_ =
                openRegularAt(AT_FDCWD, at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            return descriptor_ >= 0;
        });
        named_ = descriptor_ >= 0;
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
    // Renames the complete file over its target (which may be missing).
    bool putInPlace() {
        if (!named_ && !giveName()) return false;
        if (rename(temporary_.c_str(), beside_.c_str()) != 0) return false;
        named_ = false;
        syncFolder(folderOf(beside_));
        return true;
    }

  private:
    // The name comes only now, just before the rename, at a fresh Saving name.
    bool giveName() {
        std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        temporary_ =
            makeAtNewSideName(beside_, SideName::Saving, [this, &self](const std::string& at) {
                return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, at.c_str(), AT_SYMLINK_FOLLOW) ==
                           0 ||
                       (errno != EEXIST &&
                        linkat(descriptor_, "", AT_FDCWD, at.c_str(), AT_EMPTY_PATH) == 0);
            });
        named_ = !temporary_.empty();
        return named_;
    }

    std::string beside_;
    std::string temporary_;
    int descriptor_ = -1;
    bool named_ = false;
};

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
    return file.fill(bytes, hasOld ? old.st_mode & 07777 : creationMode()) && file.putInPlace();
}

}  // namespace pocketlaunch::detail
