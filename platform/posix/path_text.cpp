#include "platform/path_text.h"

namespace pocketlaunch::detail {

// A character above 255 holds no byte of a path here.
bool narrowPath(const WCHAR* path, char* destination, std::size_t capacity) {
    if (capacity == 0) return false;
    std::size_t length = 0;
    for (; path[length] != 0; ++length) {
        if (path[length] > 0xFF || length + 1 == capacity) {
            destination[0] = 0;
            return false;
        }
        destination[length] = static_cast<char>(path[length]);
    }
    destination[length] = 0;
    return true;
}

bool widenPath(const char* path, WCHAR* destination, std::size_t capacity) {
    if (capacity == 0) return false;
    std::size_t length = 0;
    for (; path[length] != 0; ++length) {
        if (length + 1 == capacity) {
            destination[0] = 0;
            return false;
        }
        destination[length] = static_cast<unsigned char>(path[length]);
    }
    destination[length] = 0;
    return true;
}

}  // namespace pocketlaunch::detail
