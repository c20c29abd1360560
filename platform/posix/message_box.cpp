#include <string>

#include "platform/windows_ce.h"

namespace {

// Byte-for-byte narrowing, as the library converts text.
std::string narrow(LPCWSTR text) {
    std::string result;
    if (text != nullptr) {
        for (; *text != 0; ++text) result.push_back(static_cast<char>(*text & 0xFF));
    }
    return result;
}

}  // namespace

int WINAPI MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    std::string line = narrow(caption) + ": " + narrow(text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return IDOK;
}
