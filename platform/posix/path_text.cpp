#include "platform/path_text.h"

#include <type_traits>

namespace {

// Copies each character's code; false, with an empty text, when the text does not fit capacity
// or a wide character above 255 holds no byte of a path.
template <typename From, typename To>
bool copyCodes(const From* path, To* destination, std::size_t capacity) {
    if (capacity == 0) return false;
    std::size_t length = 0;
    for (; path[length] != 0; ++length) {
        auto code = static_cast<std::make_unsigned_t<From>>(path[length]);
        bool fits = length + 1 < capacity;
        if constexpr (sizeof(From) > 1) fits = fits && code <= 0xFF;
        if (!fits) {
            destination[0] = 0;
            return false;
        }
        destination[length] = static_cast<To>(code);
    }
    destination[length] = 0;
    return true;
}

}  // namespace

namespace pocketlaunch::detail {

bool narrowPath(const WCHAR* path, char* destination, std::size_t capacity) {
    return copyCodes(path, destination, capacity);
}

bool widenPath(const char* path, WCHAR* destination, std::size_t capacity) {
    return copyCodes(path, destination, capacity);
}

}  // namespace pocketlaunch::detail
