/*
 * Whole-file reads and writes at fixed offsets, syncing, and file identity for the save machinery.
 * writeAll and readAll use pwrite and pread, so the descriptor's shared position never moves, and
 * they retry on EINTR. writeInPlace builds on writeAll.
 */
#include "file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/common/append_read.h"

namespace pocketlaunch::detail {

bool writeAll(int descriptor, Bytes bytes, off_t offset) {
    while (bytes.count > 0) {
        ssize_t written = pwrite(descriptor, bytes.data, bytes.count, offset);
        if (written < 0 && errno == EINTR) continue;
        // A zero-byte write also counts as failure, so the loop cannot spin without progress.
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
        // End of file: every chunk read so far has already been appended.
        if (got == 0) return true;
        if (!appendRead(text, buffer, static_cast<std::size_t>(got))) return false;
        offset += got;
    }
}

bool writeInPlace(int descriptor, Bytes bytes) {
    // Truncating after the write drops any longer old tail: writing 10 bytes over 30 leaves
    // exactly 10.
    return writeAll(descriptor, bytes, 0) &&
           ftruncate(descriptor, static_cast<off_t>(bytes.count)) == 0 && fsync(descriptor) == 0;
}

void syncFolder(const std::string& folder) {
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

namespace {

std::int64_t nanoseconds(const struct statx_timestamp& time) {
    return time.tv_sec * 1'000'000'000LL + time.tv_nsec;
}

}  // namespace

bool identityOf(int descriptor, FileIdentity* identity) {
    struct statx info;
    if (statx(descriptor, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return false;
    }
    // Major goes in the high 32 bits and minor in the low, so different disks never share a value.
    identity->device = (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
    identity->index = info.stx_ino;
    identity->size = info.stx_size;
    identity->modified = nanoseconds(info.stx_mtime);
    identity->changed = nanoseconds(info.stx_ctime);
    // When the file system reports no birth time, born is 0.
    identity->born = (info.stx_mask & STATX_BTIME) != 0 ? nanoseconds(info.stx_btime) : 0;
    return true;
}

bool isOwnLeftover(const std::string& path, struct stat* info) {
    // lstat keeps a symlink at path from being followed.
    return lstat(path.c_str(), info) == 0 && S_ISREG(info->st_mode) && info->st_uid == geteuid() &&
           info->st_nlink == 1;
}

}  // namespace pocketlaunch::detail
