// The project's own file calls, one implementation per platform: how a CE path becomes a
// stream, and how a file is replaced without ever being seen cut.
#pragma once

#include <cstddef>
#include <cstdio>

namespace pocketlaunch::detail {

// Opens a CE path (backslashes become slashes) as a close-on-exec C stream.
std::FILE* openPlatformFile(const char* cePath, const char* mode);
// The size of an open stream's file, and a seek to a position in it: 64-bit both, where a long
// may hold only 32 bits. -1 and false on failure; the size leaves the position as it was.
long long platformFileSize(std::FILE* file);
bool seekPlatformFile(std::FILE* file, long long offset);
// True only when nothing lies at the CE path; a path that cannot be looked at counts as taken.
bool platformFileMissing(const char* cePath);
// Puts count bytes in place of the file at the CE path (following a symbolic link) so that the
// file is never seen cut: they go to a new file in the same folder, which is flushed to the disk
// and renamed over the old one, keeping its permission bits and owner. A file this process may
// not write is left alone. On any failure the new file is removed, the old one stays as it was
// and the result is false.
bool replacePlatformFile(const char* cePath, const void* data, std::size_t count);

}  // namespace pocketlaunch::detail
