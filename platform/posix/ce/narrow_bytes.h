// Wide text from the system calls as narrow bytes: the low 8 bits of each character, the way the
// library converts text, so UTF-8 names make the round trip unchanged.
#pragma once

#include <string>

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// Empty for none.
inline std::string narrowBytes(LPCWSTR text) {
    std::string narrow;
    for (; text != nullptr && *text != 0; ++text) narrow.push_back(static_cast<char>(*text & 0xFF));
    return narrow;
}

// True when narrowBytes loses nothing of text: every character lies in 0 to 255.
inline bool isByteText(LPCWSTR text) {
    for (; text != nullptr && *text != 0; ++text) {
        if (*text > 0xFF) return false;
    }
    return true;
}

}  // namespace pocketlaunch::detail
