#include "guarded_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "open_regular.h"
#include "side_names.h"
#include "system_path.h"

namespace pocketlaunch::detail {
namespace {

// The header, the old bytes and the new ones, synced, at a fresh Rewriting name. Empty when
// none could be made.
std::string keepBackup(const std::string& path, const FileIdentity& file, Bytes oldBytes,
                       Bytes newBytes) {
    std::string header = rewriteBackupHeader(file, oldBytes.count, newBytes.count);
    if (header.size() + oldBytes.count + newBytes.count > kLargestRewriteBackup) {
        return std::string();
    }
    int backup = -1;
    std::string name =
        makeAtNewSideName(path, SideName::Rewriting, [&backup](const std::string& at) {
            backup =
                openRegularAt(AT_FDCWD, at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            return backup >= 0;
        });
    if (name.empty()) return name;
    off_t oldAt = static_cast<off_t>(header.size());
    off_t newAt = oldAt + static_cast<off_t>(oldBytes.count);
    bool kept = writeAll(backup, bytesOf(header), 0) && writeAll(backup, oldBytes, oldAt) &&
                writeAll(backup, newBytes, newAt) && fsync(backup) == 0;
    close(backup);
    if (kept) {
        syncFolder(folderOf(path));
        return name;
    }
    unlink(name.c_str());
    return std::string();
}

enum class BackupRead { Whole, NotABackup, Failed };

// The whole backup open as descriptor into text, its header read first into backup, and its
// own modification time into made. A backup is never larger than kLargestRewriteBackup: a
// larger file is no backup and is not read.
BackupRead readBackup(int descriptor, RewriteBackup* backup, std::string* text,
                      std::int64_t* made) {
    char start[kLongestRewriteBackupHeader];
    ssize_t got = pread(descriptor, start, sizeof start, 0);
    struct stat info;
    if (got < 0 || fstat(descriptor, &info) != 0) return BackupRead::Failed;
    if (!readRewriteBackupHeader(std::string_view(start, static_cast<std::size_t>(got)), backup) ||
        backup->size() > kLargestRewriteBackup ||
        static_cast<std::uint64_t>(info.st_size) != backup->size()) {
        return BackupRead::NotABackup;
    }
    *made = info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    return readAll(descriptor, text) ? BackupRead::Whole : BackupRead::Failed;
}

// Puts the backup at name back into the file at path when it goes back in. False when it must
// stay for a later writer: it or the file could not be read, or the file not written.
bool settleBackup(const std::string& name, const std::string& path) {
    int backup = openRegularAt(AT_FDCWD, name.c_str(), O_RDONLY | O_NOFOLLOW, 0);
    if (backup < 0) return false;
    RewriteBackup header;
    std::string text;
    std::int64_t made = 0;
    BackupRead read = readBackup(backup, &header, &text, &made);
    close(backup);
    if (read != BackupRead::Whole) return read == BackupRead::NotABackup;
    int file = openRegularAt(AT_FDCWD, path.c_str(), O_RDWR | O_NOFOLLOW, 0);
    // Gone, or something else at its name: nothing to put back into.
    if (file < 0) return errno == ENOENT || errno == ELOOP || errno == EINVAL;
    FileIdentity now;
    std::string nowBytes;
    bool settled = false;
    if (identityOf(file, &now)) {
        // No rewrite leaves a file larger than a settings file can be.
        settled = now.size > kLargestRewriteBackup;
        if (!settled && readAll(file, &nowBytes)) {
            std::string_view oldBytes =
                std::string_view(text).substr(header.headerSize, header.oldSize);
            settled = !putsBackRewrite(header, text, now, nowBytes, made) ||
                      writeInPlace(file, {reinterpret_cast<const unsigned char*>(oldBytes.data()),
                                          oldBytes.size()});
        }
    }
    close(file);
    return settled;
}

}  // namespace

bool rewriteInPlace(const std::string& path, const struct stat& old, Bytes bytes) {
    int descriptor = openRegularAt(AT_FDCWD, path.c_str(), O_RDWR | O_NOFOLLOW, 0);
    if (descriptor < 0) return false;
    struct stat info;
    FileIdentity began;
    std::string before;
    bool same =
        fstat(descriptor, &info) == 0 && sameFile(info, old) && identityOf(descriptor, &began);
    std::string backup;
    if (same && readAll(descriptor, &before)) {
        backup = keepBackup(path, began, bytesOf(before), bytes);
    }
    bool done = !backup.empty() && writeInPlace(descriptor, bytes);
    // A write that failed half-way puts the old bytes back at once; a crash leaves them for the
    // next writer.
    if (done || (!backup.empty() && writeInPlace(descriptor, bytesOf(before)))) {
        unlink(backup.c_str());
    }
    close(descriptor);
    return done;
}

bool unfinishedRewriteBeside(const std::string& path) {
    return !ownSideNameLeftovers(path, SideName::Rewriting).empty();
}

void putRightUnfinishedRewrites(const std::string& path) {
    for (const std::string& name : ownSideNameLeftovers(path, SideName::Rewriting)) {
        if (settleBackup(name, path)) unlink(name.c_str());
    }
}

}  // namespace pocketlaunch::detail
