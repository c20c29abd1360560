#include "system_path.h"

#include <vector>

#include "file_io.h"
#include "platform/common/rewrite_backup.h"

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

std::wstring sideName(const std::wstring& path, const std::wstring& suffix) {
    // The longest suffix: ".new" with a process id and a tick count.
    constexpr std::size_t kRoom = 26;
    constexpr std::size_t kHashed = 17;
    constexpr std::size_t kNameMax = 255;
    std::size_t nameStart = path.find_last_of(L"\\/") + 1;
    std::wstring name = path.substr(nameStart);
    if (name.size() > kNameMax - kRoom) {
        std::string units(reinterpret_cast<const char*>(name.data()),
                          name.size() * sizeof(wchar_t));
        std::string hash = nameHash(units);
        name = name.substr(0, kNameMax - kRoom - kHashed) + L"~" +
               std::wstring(hash.begin(), hash.end());
    }
    return path.substr(0, nameStart) + name + suffix;
}

}  // namespace pocketlaunch::detail
