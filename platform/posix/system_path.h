// The paths of the POSIX file calls: a CE path in POSIX form, the file that writing to it
// reaches, and the names beside a file that its writers use.
#pragma once

#include <string>

namespace pocketlaunch::detail {

// Backslashes become slashes.
std::string posixPath(const char* cePath);
// The file that writing to path reaches: its links followed, also to a target that is not there
// yet, which opening it for writing would create. Empty for a loop of links.
std::string writeTarget(std::string path);
// The folder of path ("/" for a file in the root, "." for a bare name).
std::string folderOf(const std::string& path);

// Names beside a file that its saves use: the new file before its rename, and the old bytes
// while the file is rewritten in place. Each has a few slots, so that what another program left
// at one (a folder, a FIFO, another user's file) never stops saves.
enum class SideName { Saving, Rewriting };
inline constexpr int kSideNameSlots = 3;
// "<file name>.saving", then ".saving-1", ...; a file name too long to take the suffix within a
// folder entry keeps its start and gets a hash of the whole name, so no two names share one.
std::string sideName(const std::string& path, SideName kind, int slot);

}  // namespace pocketlaunch::detail
