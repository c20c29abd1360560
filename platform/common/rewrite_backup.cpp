#include "platform/common/rewrite_backup.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace pocketlaunch::detail {
namespace {

constexpr const char* kHeaderFormat = "pocketlaunch-rewrite 2 device=%" SCNx64 " index=%" SCNx64
                                      " born=%" SCNd64 " old=%" SCNu64 " new=%" SCNu64 "\n%n";
// Earlier versions kept the old bytes and the file's state only.
constexpr const char* kEarlierHeaderFormat =
    "pocketlaunch-rewrite 1 device=%" SCNx64 " index=%" SCNx64 " size=%" SCNu64 " modified=%" SCNd64
    " changed=%" SCNd64 " born=%" SCNd64 "\n%n";
// What an earlier version's backup goes by: a rewrite writes its file within moments of its
// backup, a later change is someone else's. Time stamps of two files may come from clocks of
// different grain.
constexpr std::int64_t kEarlierRewriteWindow = 2'000'000'000;
constexpr std::int64_t kClockGrain = 20'000'000;

bool sameFile(const FileIdentity& began, const FileIdentity& now) {
    return began.device == now.device && began.index == now.index &&
           (began.born == 0 || now.born == 0 || began.born == now.born);
}

// True when the file holds what writing the new bytes over the old ones from the start leaves
// when it stops anywhere: some of the new bytes, then the old ones after them; or all the new
// bytes, cut to their length or not yet.
bool isCutRewrite(std::string_view now, std::string_view oldBytes, std::string_view newBytes) {
    if (now == newBytes) return true;
    // Past the old end there can only be new bytes.
    if (now.size() > oldBytes.size()) return newBytes.starts_with(now);
    if (now.size() < oldBytes.size()) return false;
    std::size_t common = std::min(now.size(), newBytes.size());
    std::size_t written = static_cast<std::size_t>(
        std::mismatch(now.begin(), now.begin() + common, newBytes.begin()).first - now.begin());
    std::size_t kept = now.size();
    while (kept > 0 && now[kept - 1] == oldBytes[kept - 1]) --kept;
    return kept <= written;
}

// An earlier version's backup: the file was changed since, by the cut rewrite as far as its
// time tells.
bool putsBackEarlierRewrite(const FileIdentity& began, const FileIdentity& now,
                            std::int64_t backupMade) {
    bool untouched =
        began.size == now.size && began.modified == now.modified && began.changed == now.changed;
    bool changedByTheRewrite = now.changed >= backupMade - kClockGrain &&
                               now.changed <= backupMade + kEarlierRewriteWindow;
    return !untouched && changedByTheRewrite;
}

}  // namespace

std::string rewriteBackupHeader(const FileIdentity& file, std::uint64_t oldSize,
                                std::uint64_t newSize) {
    char line[kLongestRewriteBackupHeader];
    int length = std::snprintf(line, sizeof line,
                               "pocketlaunch-rewrite 2 device=%" PRIx64 " index=%" PRIx64
                               " born=%" PRId64 " old=%" PRIu64 " new=%" PRIu64 "\n",
                               file.device, file.index, file.born, oldSize, newSize);
    return std::string(line, static_cast<std::size_t>(length));
}

bool readRewriteBackupHeader(std::string_view start, RewriteBackup* backup) {
    std::size_t end = start.substr(0, kLongestRewriteBackupHeader).find('\n');
    if (end == std::string_view::npos) return false;
    std::string line(start.substr(0, end + 1));
    RewriteBackup read;
    FileIdentity& began = read.began;
    int length = 0;
    if (std::sscanf(line.c_str(), kHeaderFormat, &began.device, &began.index, &began.born,
                    &read.oldSize, &read.newSize, &length) == 5) {
        read.version = 2;
    } else if (std::sscanf(line.c_str(), kEarlierHeaderFormat, &began.device, &began.index,
                           &began.size, &began.modified, &began.changed, &began.born,
                           &length) == 6) {
        read.version = 1;
        read.oldSize = began.size;
    }
    // Sizes past the largest backup could wrap around when added up.
    if (read.version == 0 || static_cast<std::size_t>(length) != line.size() ||
        read.oldSize > kLargestRewriteBackup || read.newSize > kLargestRewriteBackup) {
        return false;
    }
    read.headerSize = line.size();
    *backup = read;
    return true;
}

bool putsBackRewrite(const RewriteBackup& backup, std::string_view backupText,
                     const FileIdentity& now, std::string_view nowBytes, std::int64_t backupMade) {
    if (!sameFile(backup.began, now) || backupText.size() != backup.size()) return false;
    if (backup.version == 1) return putsBackEarlierRewrite(backup.began, now, backupMade);
    std::string_view oldBytes = backupText.substr(backup.headerSize, backup.oldSize);
    std::string_view newBytes = backupText.substr(backup.headerSize + backup.oldSize);
    return isCutRewrite(nowBytes, oldBytes, newBytes);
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
