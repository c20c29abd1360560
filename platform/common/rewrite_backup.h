// The copy of a file's old bytes that lies beside it while the file is rewritten in place, as
// both platforms write it: a header line that says which file, in which state, it was made of,
// then the old bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// The header line of a backup of a file that had this identity when its rewrite began.
std::string rewriteBackupHeader(const FileIdentity& file);
// Reads the header at the start of a backup: the length of the header, old bytes follow; 0 for
// what no rewrite wrote.
std::size_t readRewriteBackupHeader(const std::string& backup, FileIdentity* file);

// Whether a backup's bytes go back into the file, which may be a later file at the name.
enum class BackupUse {
    PutBack,  // the rewrite of this very file was cut short
    Discard,  // another file, untouched since, or changed later by someone else
};
// began: what the backup's header says; now: the file at the name; backupMade: when the backup
// was written (its own modification time), in nanoseconds.
BackupUse useOfRewriteBackup(const FileIdentity& began, const FileIdentity& now,
                             std::int64_t backupMade);

// A short hash of a name, for side names that must stay within a folder entry.
std::string nameHash(const std::string& name);

}  // namespace pocketlaunch::detail
