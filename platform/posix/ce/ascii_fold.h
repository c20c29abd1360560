// Names of windows and their classes compare ignoring ASCII case, as the system's do: only A to Z
// fold, whatever the width of the text.
#pragma once

#include <algorithm>
#include <string_view>

namespace pocketlaunch::detail {

template <typename Char>
constexpr Char foldAscii(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c + ('a' - 'A')) : c;
}

template <typename Char>
bool sameIgnoringAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Char x, Char y) {
               return foldAscii(x) == foldAscii(y);
           });
}

}  // namespace pocketlaunch::detail
