// Names beside a file that its saves use, on every platform: the new file before it takes the
// file's name, and the old bytes while the file is rewritten in place.
#pragma once

#include <cstddef>
#include <string>

#include "platform/common/rewrite_backup.h"

namespace pocketlaunch::detail {

// Each kind has a few slots, so that what another program left at one (a folder, a FIFO, another
// user's file) never stops saves.
enum class SideName { Saving, Rewriting };
inline constexpr int kSideNameSlots = 3;

// ".saving", then ".saving-1", ...
inline std::string sideNameSuffix(SideName kind, int slot) {
    std::string suffix = kind == SideName::Saving ? ".saving" : ".rewriting";
    if (slot > 0) {
        // Appended piece by piece: GCC 12 gives a false -Wrestrict on "-" + std::string.
        suffix += '-';
        suffix += std::to_string(slot);
    }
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
