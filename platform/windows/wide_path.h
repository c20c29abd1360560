// CE paths as the wide paths of the system calls: each byte becomes one character, the way the
// library widens text, so the narrow and wide forms of a name agree.
#pragma once

#include <string>

inline std::wstring widePath(const char* cePath) {
    std::wstring wide;
    for (const char* c = cePath; *c != 0; ++c) wide.push_back(static_cast<unsigned char>(*c));
    return wide;
}
