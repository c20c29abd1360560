// Names beside a file that its saves use. Every platform rewrites a file with other names in
// place, keeping the old bytes at a Rewriting name until the rewrite is on the disk. A new file
// takes the file's name from a Saving name on POSIX (a rename); on Windows ReplaceFileW swaps it
// in from a Replacing name and moves the old file to a Replaced name meanwhile. Each name is the
// file's name and a suffix.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "platform/common/rewrite_backup.h"

namespace pocketlaunch::detail {

enum class SideName { Saving, Rewriting, Replacing, Replaced };

// The room a file name keeps for the longest suffix: ".rewriting-" and a tag, or ".new" with a
// process id and a tick.
inline constexpr std::size_t kSideNameRoom = 26;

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

// Saving and Rewriting names carry a random tag, ".saving-3f09c2a1b87e", so that no one can
// take every name a save may use: what another program left at one (a folder, a FIFO, another
// user's file) only makes the save draw another.
inline constexpr std::size_t kSideTagDigits = 12;
inline constexpr int kSideNameDraws = 16;
inline std::string taggedSideNameSuffix(SideName kind) {
    std::random_device source;
    std::uint64_t tag = (static_cast<std::uint64_t>(source()) << 32) | source();
    char digits[kSideTagDigits + 1];
    std::snprintf(digits, sizeof digits, "%012llx",
                  static_cast<unsigned long long>(tag & 0xFFFF'FFFF'FFFFull));
    return sideNameKind(kind) + '-' + digits;
}

// Earlier versions used a few fixed slots instead: ".saving", then ".saving-1", ".saving-2".
// What they left is still found.
inline constexpr int kEarlierSideNameSlots = 3;
inline std::string sideNameSuffix(SideName kind, int slot) {
    std::string suffix = sideNameKind(kind);
    if (slot > 0) {
        // Appended piece by piece: GCC 12 gives a false -Wrestrict on "-" + std::string.
        suffix += '-';
        suffix += std::to_string(slot);
    }
    return suffix;
}

// True when tail, what follows a file's name and a side name's kind in a folder entry, makes
// the entry a Saving or Rewriting name: nothing or a dash and hexadecimal digits, a tag or an
// earlier slot.
template <typename Char>
bool isSideNameTail(const std::basic_string<Char>& tail) {
    if (tail.empty()) return true;
    if (tail[0] != Char('-') || tail.size() < 2 || tail.size() > kSideTagDigits + 1) return false;
    return std::all_of(tail.begin() + 1, tail.end(), [](Char c) {
        return (c >= Char('0') && c <= Char('9')) || (c >= Char('a') && c <= Char('f'));
    });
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
