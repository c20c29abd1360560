// ASCII case, as the C runtime folds it in the "C" locale: only A to Z and a to z change.
#pragma once

namespace pocketlaunch::detail {

inline char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace pocketlaunch::detail
