#include "guarded_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include "open_regular.h"
#include "system_path.h"

namespace pocketlaunch::detail {
namespace {

// The header and the old bytes, synced, at the first side name that takes a new file. Empty
// when none could be made.
std::string keepBackup(const std::string& path, const std::string& header, Bytes oldBytes) {
    for (int slot = 0; slot < kSideNameSlots; ++slot) {
        std::string name = sideName(path, SideName::Rewriting, slot);
        int backup =
            openRegularAt(AT_FDCWD, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (backup < 0) continue;
        bool kept = writeAll(backup, bytesOf(header), 0) &&
                    writeAll(backup, oldBytes, static_cast<off_t>(header.size())) &&
                    fsync(backup) == 0;
        close(backup);
        if (kept) {
            syncFolder(folderOf(path));
            return name;
        }
        unlink(name.c_str());
        return std::string();
    }
    return std::string();
}

// The old bytes in a backup made of the file now open as descriptor, when they go back in.
bool backupToPutBack(const std::string& name, const struct stat& info, int descriptor,
                     std::string* oldBytes) {
    int backup = openRegularAt(AT_FDCWD, name.c_str(), O_RDONLY | O_NOFOLLOW, 0);
    if (backup < 0) return false;
    std::string text;
    bool read = readAll(backup, &text);
    close(backup);
    FileIdentity began;
    FileIdentity now;
    std::size_t header = read ? readRewriteBackupHeader(text, &began) : 0;
    // A backup cut by the crash has fewer bytes than its file had.
    if (header == 0 || text.size() - header != began.size || descriptor < 0 ||
        !identityOf(descriptor, &now)) {
        return false;
    }
    std::int64_t made = info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    if (useOfRewriteBackup(began, now, made) != BackupUse::PutBack) return false;
    *oldBytes = text.substr(header);
    return true;
}

}  // namespace

bool rewriteInPlace(const std::string& path, const struct stat& old, Bytes bytes) {
    int descriptor = openRegularAt(AT_FDCWD, path.c_str(), O_RDWR | O_NOFOLLOW, 0);
    if (descriptor < 0) return false;
    struct stat info;
    FileIdentity began;
    std::string before;
    bool same = fstat(descriptor, &info) == 0 && info.st_dev == old.st_dev &&
                info.st_ino == old.st_ino && identityOf(descriptor, &began);
    std::string backup;
    if (same && readAll(descriptor, &before)) {
        began.size = before.size();
        backup = keepBackup(path, rewriteBackupHeader(began), bytesOf(before));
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
    struct stat info;
    for (int slot = 0; slot < kSideNameSlots; ++slot) {
        if (isOwnLeftover(sideName(path, SideName::Rewriting, slot), &info)) return true;
    }
    return false;
}

void putRightUnfinishedRewrites(const std::string& path) {
    for (int slot = 0; slot < kSideNameSlots; ++slot) {
        std::string name = sideName(path, SideName::Rewriting, slot);
        struct stat info;
        if (!isOwnLeftover(name, &info)) continue;
        int descriptor = openRegularAt(AT_FDCWD, path.c_str(), O_RDWR | O_NOFOLLOW, 0);
        std::string oldBytes;
        bool settled = !backupToPutBack(name, info, descriptor, &oldBytes) ||
                       writeInPlace(descriptor, bytesOf(oldBytes));
        if (descriptor >= 0) close(descriptor);
        // One that could not be put back stays for the next writer.
        if (settled) unlink(name.c_str());
    }
}

}  // namespace pocketlaunch::detail
