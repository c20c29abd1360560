// Paths between the library's narrow text and the wide text of the system calls. On Windows a
// narrow path is UTF-8 and a wide one UTF-16; on Linux the platform layer's wide text holds one
// byte in each character, so both forms hold the same bytes.
#pragma once

#include <cstddef>

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// Writes the narrow form of a wide path and a zero byte to destination (capacity bytes). False,
// with an empty text when there is room for one, when the path has no narrow form or it does not
// fit: a path is never cut.
bool narrowPath(const WCHAR* path, char* destination, std::size_t capacity);

// Writes the wide form of a narrow path and a terminator to destination (capacity characters).
// False, with an empty text when there is room for one, when the path has no wide form (on
// Windows: it is not UTF-8) or it does not fit.
bool widenPath(const char* path, WCHAR* destination, std::size_t capacity);

}  // namespace pocketlaunch::detail
