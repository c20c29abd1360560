#include "system_path.h"

#include <vector>

#include "file_io.h"
#include "platform/common/side_name.h"

namespace pocketlaunch::detail {

std::wstring targetOf(const std::wstring& path) {
    HANDLE file = openExisting(path, FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) return path;
    DWORD capacity = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
    std::vector<wchar_t> target(capacity + 1);
    DWORD length = capacity == 0 ? 0
                                 : GetFinalPathNameByHandleW(file, target.data(), capacity + 1,
                                                             FILE_NAME_NORMALIZED);
    CloseHandle(file);
    return length == 0 || length > capacity ? path : std::wstring(target.data(), length);
}

std::wstring sideName(const std::wstring& path, const std::string& suffix) {
    // In a name of up to 255 characters.
    return nameBeside(path, path.find_last_of(L"\\/") + 1,
                      std::wstring(suffix.begin(), suffix.end()), kSideNameRoom, 255);
}

}  // namespace pocketlaunch::detail
