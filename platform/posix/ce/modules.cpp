#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/windows_ce.h"

// Only the program's own module exists here, so the handle is not consulted. Like the system
// call, a name that does not fit is cut to size - 1 characters and the result is size. 0 and an
// empty name when the path cannot be had in CE form.
DWORD WINAPI GetModuleFileNameW(HMODULE, LPWSTR fileName, DWORD size) {
    if (fileName == nullptr || size == 0) return 0;
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // A backslash inside a name would read as a separator in the CE form, which then names
    // another file: such a path is not given out at all.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path) ||
        std::memchr(path, '\\', static_cast<std::size_t>(length)) != nullptr) {
        fileName[0] = 0;
        return 0;
    }
    DWORD count = static_cast<DWORD>(length);
    DWORD copied = count < size ? count : size - 1;
    for (DWORD i = 0; i < copied; ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        fileName[i] = c == '/' ? u'\\' : static_cast<WCHAR>(c);
    }
    fileName[copied] = 0;
    return count < size ? count : size;
}
