// Whether a file has content to give, without reading it or waiting on it.
#pragma once

namespace pocketlaunch::detail {

// True when the CE path (backslashes become slashes) names a regular file, or a symbolic link to
// one, that is not empty and whose first byte can be read. Never waits on what is not a regular
// file (a FIFO, a device), and reads one byte whatever the file's size.
bool platformFileHasContent(const char* cePath);

}  // namespace pocketlaunch::detail
