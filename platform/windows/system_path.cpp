/*
 * Resolves a path to the file it finally names, builds suffixed names beside a file, and lists the
 * side files already present in its folder. sideNamesFound takes its search prefix from sideName,
 * so the names it finds are the ones sideName gives for that kind, followed by some tail.
 */
#include "system_path.h"

#include <vector>

#include "file_io.h"
#include "platform/common/side_name.h"

namespace pocketlaunch::detail {

std::wstring targetOf(const std::wstring& path) {
    HANDLE file = openExisting(path, FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) return path;
    // Called with no buffer, the call returns the size needed, terminator included, or 0 on
    // failure.
    DWORD capacity = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
    std::vector<wchar_t> target(capacity + 1);
    DWORD length = capacity == 0 ? 0
                                 : GetFinalPathNameByHandleW(file, target.data(), capacity + 1,
                                                             FILE_NAME_NORMALIZED);
    CloseHandle(file);
    // A result above capacity is a request for more room, not a path, so the path as given is
    // returned then, as it is on failure.
    return length == 0 || length > capacity ? path : std::wstring(target.data(), length);
}

std::wstring sideName(const std::wstring& path, const std::string& suffix) {
    // In a name of up to 255 characters.
    return nameBeside(path, path.find_last_of(L"\\/") + 1,
                      std::wstring(suffix.begin(), suffix.end()), kSideNameRoom, 255);
}

std::vector<std::wstring> sideNamesFound(const std::wstring& path, SideName kind,
                                         bool (*tailMatches)(const std::wstring& tail)) {
    std::vector<std::wstring> found;
    std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
    // The prefix is the side name with the folder cut off, so it can be matched against bare entry
    // names.
    std::wstring prefix = sideName(path, sideNameKind(kind)).substr(folder.size());
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        std::wstring name = entry.cFileName;
        // Folders and reparse points are passed over. A wildcard search can also match on short
        // names, so the prefix is checked again on the long name.
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                0 &&
            name.starts_with(prefix) && tailMatches(name.substr(prefix.size()))) {
            found.push_back(folder + name);
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

}  // namespace pocketlaunch::detail
