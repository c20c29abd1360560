// The copy of a file's old bytes that lies beside it while the file is rewritten in place, as
// both platforms write it: a header line that says which file it was made of and how long each
// part is, then the old bytes, then the new ones. With the new bytes at hand the next writer can
// tell the file as the cut rewrite left it from a file that someone changed after the crash.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pocketlaunch::detail {

// What tells one file from another, and one state of it from the next. Times are in
// nanoseconds; born is 0 where the file system does not keep it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::int64_t born = 0;
};

// No backup is larger than a settings file can be; a larger one is never read.
inline constexpr std::uint64_t kLargestRewriteBackup = INT_MAX;
// A header line is never longer; so much is read of a backup before its header is known.
inline constexpr std::size_t kLongestRewriteBackupHeader = 256;

// What a backup's header says.
struct RewriteBackup {
    // 1: written by earlier versions, the old bytes only, and the file's state when they were
    // taken; 2: the old bytes and the new ones.
    int version = 0;
    FileIdentity began;
    std::size_t headerSize = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    // The size of the whole backup, as written.
    std::uint64_t size() const { return headerSize + oldSize + newSize; }
};

// The header of a backup of the file with that identity, before it gets newSize bytes in place
// of oldSize.
std::string rewriteBackupHeader(const FileIdentity& file, std::uint64_t oldSize,
                                std::uint64_t newSize);
// Reads the header from the start of a backup; false for what no rewrite wrote.
bool readRewriteBackupHeader(std::string_view start, RewriteBackup* backup);

// Whether the old bytes in backupText (a whole backup, its header read into backup) go back
// into the file now at the name, which has identity now and the bytes nowBytes: only when it is
// the same file and holds what the cut rewrite left of it, so that no later change is undone.
// backupMade: the backup's own modification time, in nanoseconds.
bool putsBackRewrite(const RewriteBackup& backup, std::string_view backupText,
                     const FileIdentity& now, std::string_view nowBytes, std::int64_t backupMade);

// A short hash of a name, for side names that must stay within a folder entry.
std::string nameHash(const std::string& name);

}  // namespace pocketlaunch::detail
