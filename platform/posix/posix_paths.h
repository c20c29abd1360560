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

// Names beside a file that its writers use, made by siblingName.
inline constexpr const char* kLockSuffix = ".lock";
inline constexpr const char* kSavingSuffix = ".saving";
inline constexpr const char* kOldTextSuffix = ".rewriting";
// The file name of path, cut so that the longest of the suffixes fits a folder entry, then
// suffix. Names cut alike share their lock as well as their other names.
std::string siblingName(const std::string& path, const char* suffix);

}  // namespace pocketlaunch::detail
