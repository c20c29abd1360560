/*
 * Converts paths between wide text and UTF-8 in fixed-size buffers.
 */
#include "platform/path_text.h"

#include <cstring>

#include "system_path.h"

namespace pocketlaunch::detail {

bool narrowPath(const WCHAR* path, char* destination, std::size_t capacity) {
    return narrowToUtf8(path, destination, capacity);
}

bool widenPath(const char* path, WCHAR* destination, std::size_t capacity) {
    if (capacity == 0) return false;
    // capacity - 1 leaves room for the terminator. On a negative count the buffer gets an empty
    // string, so the destination ends in a terminator whenever capacity is nonzero.
    int count = widenUtf8(path, std::strlen(path), destination, capacity - 1);
    destination[count < 0 ? 0 : count] = 0;
    return count >= 0;
}

}  // namespace pocketlaunch::detail
