// Whether a file has content to give, without reading it or waiting on it.
#pragma once

#include <string>

namespace pocketlaunch::detail {

// True when the CE path (backslashes are separators) names a file on a disk, or a symbolic link
// to one, that is not empty and whose first byte can be read. Never waits on what is not such a
// file (a FIFO, a device), and reads one byte whatever the file's size. When false and whyNot is
// given, it gets the reason in a user's words: the system's ("No such file or directory",
// "Permission denied"), or "it is a folder", "it is not a regular file", "it is empty", "its
// name is not UTF-8" (Windows).
bool platformFileHasContent(const char* cePath, std::string* whyNot = nullptr);

}  // namespace pocketlaunch::detail
