#include "platform/common/rewrite_backup.h"

#include <cinttypes>
#include <cstdio>

namespace pocketlaunch::detail {
namespace {

constexpr const char* kFormat =
    "pocketlaunch-rewrite 1 device=%" SCNx64 " index=%" SCNx64 " size=%" SCNu64 " modified=%" SCNd64
    " changed=%" SCNd64 " born=%" SCNd64 "\n%n";
// A rewrite writes its file within moments of its backup; a change of the file later than this
// is someone else's, made after the crash, and wins.
constexpr std::int64_t kRewriteWindow = 2'000'000'000;
// Time stamps of two files may come from clocks of different grain.
constexpr std::int64_t kClockGrain = 20'000'000;

}  // namespace

std::string rewriteBackupHeader(const FileIdentity& file) {
    char line[256];
    int length =
        std::snprintf(line, sizeof line,
                      "pocketlaunch-rewrite 1 device=%" PRIx64 " index=%" PRIx64 " size=%" PRIu64
                      " modified=%" PRId64 " changed=%" PRId64 " born=%" PRId64 "\n",
                      file.device, file.index, file.size, file.modified, file.changed, file.born);
    return std::string(line, static_cast<std::size_t>(length));
}

std::size_t readRewriteBackupHeader(const std::string& backup, FileIdentity* file) {
    std::string line = backup.substr(0, backup.find('\n') + 1);
    int length = 0;
    FileIdentity read;
    if (line.empty() ||
        std::sscanf(line.c_str(), kFormat, &read.device, &read.index, &read.size, &read.modified,
                    &read.changed, &read.born, &length) != 6 ||
        static_cast<std::size_t>(length) != line.size()) {
        return 0;
    }
    *file = read;
    return line.size();
}

BackupUse useOfRewriteBackup(const FileIdentity& began, const FileIdentity& now,
                             std::int64_t backupMade) {
    bool sameFile = began.device == now.device && began.index == now.index &&
                    (began.born == 0 || now.born == 0 || began.born == now.born);
    if (!sameFile) return BackupUse::Discard;
    bool untouched =
        began.size == now.size && began.modified == now.modified && began.changed == now.changed;
    bool changedByTheRewrite =
        now.changed >= backupMade - kClockGrain && now.changed <= backupMade + kRewriteWindow;
    return !untouched && changedByTheRewrite ? BackupUse::PutBack : BackupUse::Discard;
}

std::string nameHash(const std::string& name) {
    // FNV-1a, 64 bits.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
    return digits;
}

}  // namespace pocketlaunch::detail
