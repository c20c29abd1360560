// The paths of the Windows file calls: a CE path in UTF-16, the file that a path leads to, and
// the names beside a file that its writers use. Narrow paths are UTF-8 on Windows and the system
// calls take UTF-16: every path crosses here. Text that is not UTF-8 (a stray byte, a cut or
// overlong sequence, a surrogate) is refused, never read some other way, so that it cannot name
// another file.
#pragma once

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/side_name.h"
#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// Writes the UTF-16 form of length bytes of UTF-8 to destination (capacity characters, no
// terminator). The number of characters, or -1 when the text is not UTF-8 or does not fit.
inline int widenUtf8(const char* text, std::size_t length, wchar_t* destination,
                     std::size_t capacity) {
    if (length == 0) return 0;
    if (length > INT_MAX || capacity == 0) return -1;
    int count =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(length),
                            destination, capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity));
    return count > 0 ? count : -1;
}

// Writes the UTF-8 form of a wide path and a zero byte to destination (capacity bytes). False,
// with an empty text when there is room for one, for an unpaired surrogate or when it does not
// fit.
inline bool narrowToUtf8(const wchar_t* path, char* destination, std::size_t capacity) {
    if (capacity == 0) return false;
    int room = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
    // -1: the terminator is converted too, so an empty path gives an empty text.
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path, -1, destination, room, nullptr,
                            nullptr) > 0) {
        return true;
    }
    destination[0] = 0;
    return false;
}

// The UTF-16 form of a UTF-8 CE path, for the system calls; none when it is not UTF-8.
inline std::optional<std::wstring> widePath(const char* cePath) {
    std::size_t length = std::strlen(cePath);
    // UTF-16 never needs more characters than UTF-8 has bytes.
    std::wstring wide(length, L'\0');
    int count = widenUtf8(cePath, length, wide.data(), length);
    if (count < 0) return std::nullopt;
    wide.resize(static_cast<std::size_t>(count));
    return wide;
}

// The file that a path leads to, its links followed; the path itself for a missing file.
std::wstring targetOf(const std::wstring& path);
// path with suffix (ASCII, one of side_name.h's) added to its file name; a name too long to take
// it keeps its start and gets a hash of the whole name, so that no two names share it.
std::wstring sideName(const std::wstring& path, const std::string& suffix);
// The regular files, links and folders aside, beside path whose names are its side name of that
// kind followed by a tail that tailMatches accepts.
std::vector<std::wstring> sideNamesFound(const std::wstring& path, SideName kind,
                                         bool (*tailMatches)(const std::wstring& tail));

}  // namespace pocketlaunch::detail
