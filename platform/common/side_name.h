// Names beside a file that its saves use. Every platform rewrites a file with other names in
// place, keeping the old bytes at a Rewriting name until the rewrite is on the disk. A new file
// takes the file's name at a Saving name on POSIX (a rename); on Windows ReplaceFileW swaps it
// in from a Replacing name and moves the old file to a Replaced name meanwhile.
#pragma once

#include <cstddef>
#include <string>

#include "platform/common/rewrite_backup.h"

namespace pocketlaunch::detail {

enum class SideName { Saving, Rewriting, Replacing, Replaced };

// The part of a suffix that says its kind: ".saving", ".rewriting", ".new", ".old".
inline std::string sideNameKind(SideName kind) {
    switch (kind) {
        case SideName::Saving:
            return ".saving";
        case SideName::Rewriting:
            return ".rewriting";
        case SideName::Replacing:
            return ".new";
        case SideName::Replaced:
            return ".old";
    }
    return "";
}

// Saving and Rewriting names have a few slots, so that what another program left at one (a
// folder, a FIFO, another user's file) never stops saves: ".saving", then ".saving-1", ...
inline constexpr int kSideNameSlots = 3;
inline std::string sideNameSuffix(SideName kind, int slot) {
    std::string suffix = sideNameKind(kind);
    if (slot > 0) {
        // Appended piece by piece: GCC 12 gives a false -Wrestrict on "-" + std::string.
        suffix += '-';
        suffix += std::to_string(slot);
    }
    return suffix;
}

// Replacing and Replaced names carry the saving process and a tick instead, one pair for each
// save, so that a save killed inside ReplaceFileW leaves a pair the next save knows as left over:
// ".new1234-5678" and ".old1234-5678".
inline std::string sideNameSuffix(SideName kind, unsigned long process, unsigned long tick) {
    std::string suffix = sideNameKind(kind);
    suffix += std::to_string(process);
    suffix += '-';
    suffix += std::to_string(tick);
    return suffix;
}

// path, whose file name starts at nameStart, with suffix added to the file name. A name that
// would leave fewer than room characters of a folder entry of maxName keeps its start and gets a
// hash of the whole name, so that no two names share one.
template <typename Char>
std::basic_string<Char> nameBeside(const std::basic_string<Char>& path, std::size_t nameStart,
                                   const std::basic_string<Char>& suffix, std::size_t room,
                                   std::size_t maxName) {
    // The hash and its separator.
    constexpr std::size_t kHashed = 17;
    std::basic_string<Char> name = path.substr(nameStart);
    if (name.size() > maxName - room) {
        std::string hash = nameHash(
            std::string(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(Char)));
        name = name.substr(0, maxName - room - kHashed) + Char('~') +
               std::basic_string<Char>(hash.begin(), hash.end());
    }
    return path.substr(0, nameStart) + name + suffix;
}

}  // namespace pocketlaunch::detail
