// A CE path is UTF-8, widened for _wfopen; the stream is opened not inheritable ("N") and kept
// only when the system calls it a file on a disk.
#include <io.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/windows_ce.h"
#include "system_path.h"

namespace pocketlaunch::detail {

std::FILE* openPlatformFile(const char* cePath, const char* mode) {
    std::optional<std::wstring> wide = widePath(cePath);
    if (!wide) return nullptr;
    const std::wstring& path = *wide;
    // A folder, or a device name such as "NUL" or "COM1", is no file to read or write.
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return nullptr;
    }
    // "N": the handle is not inherited, so no file of ours reaches the game.
    std::wstring streamMode = std::wstring(mode, mode + std::strlen(mode)) + L"N";
    std::FILE* file = _wfopen(path.c_str(), streamMode.c_str());
    if (file != nullptr &&
        GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

long long platformFileSize(std::FILE* file) {
    long long position = _ftelli64(file);
    if (position < 0 || _fseeki64(file, 0, SEEK_END) != 0) return -1;
    long long size = _ftelli64(file);
    return _fseeki64(file, position, SEEK_SET) == 0 ? size : -1;
}

bool seekPlatformFile(std::FILE* file, long long offset) {
    return _fseeki64(file, offset, SEEK_SET) == 0;
}

bool platformFileMissing(const char* cePath) {
    std::optional<std::wstring> path = widePath(cePath);
    // A name that is not UTF-8 names no file, and none may be made under it.
    if (!path || GetFileAttributesW(path->c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace pocketlaunch::detail
