#include <unistd.h>

#include <climits>

#include "platform/windows_ce.h"

// Only the program's own module exists here, so the handle is not consulted. Like the system
// call, a name that does not fit is cut to size - 1 characters and the result is size.
DWORD WINAPI GetModuleFileNameW(HMODULE, LPWSTR fileName, DWORD size) {
    if (fileName == nullptr || size == 0) return 0;
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path)) {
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
