#include "platform/file_probe.h"

#include "platform/windows_ce.h"
#include "wide_path.h"

namespace pocketlaunch::detail {

bool platformFileHasContent(const char* cePath) {
    std::optional<std::wstring> path = widePath(cePath);
    if (!path) return false;
    HANDLE file = CreateFileW(path->c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A device ("NUL", "COM1") may give bytes or wait: only a file on a disk counts.
    unsigned char first = 0;
    DWORD got = 0;
    bool hasContent =
        GetFileType(file) == FILE_TYPE_DISK && ReadFile(file, &first, 1, &got, nullptr) && got == 1;
    CloseHandle(file);
    return hasContent;
}

}  // namespace pocketlaunch::detail
