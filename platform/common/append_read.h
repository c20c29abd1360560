// Growing a text by what a read returned, when the whole file is read into memory.
#pragma once

#include <cstddef>
#include <new>
#include <string>

namespace pocketlaunch::detail {

// Appends count bytes; false, the text unchanged, when it cannot take them: past what a string
// may hold (a file passes that at 2 GiB where size_t has 32 bits) or with no memory for them.
// A file that does not fit the address space is then unreadable, like one the disk fails.
inline bool appendRead(std::string* text, const char* bytes, std::size_t count) {
    if (count > text->max_size() - text->size()) return false;
    try {
        text->append(bytes, count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace pocketlaunch::detail
