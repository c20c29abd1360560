// The paths of the POSIX file calls: a CE path in POSIX form, the file that writing to it
// reaches, and the names beside a file that its writers use.
#pragma once

#include <string>

#include "platform/common/side_name.h"

namespace pocketlaunch::detail {

// Backslashes become slashes.
std::string posixPath(const char* cePath);
// The file that writing to path reaches: its links followed, also to a target that is not there
// yet, which opening it for writing would create. Empty for a loop of links.
std::string writeTarget(std::string path);
// The folder of path ("/" for a file in the root, "." for a bare name).
std::string folderOf(const std::string& path);

// The fixed side name of that kind and slot beside the file at path, as earlier versions named
// them; saves draw tagged names (side_names.h) and look for these only as leftovers.
std::string sideName(const std::string& path, SideName kind, int slot);

}  // namespace pocketlaunch::detail
