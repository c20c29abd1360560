// The file is opened for reading, sharing it fully, and its first byte read; a handle the system
// does not call a file on a disk (a device such as "NUL" or "COM1") counts as no file.
#include "platform/file_probe.h"

#include <optional>
#include <string>

#include "platform/windows_ce.h"
#include "system_message.h"
#include "system_path.h"

namespace pocketlaunch::detail {

namespace {

bool fail(std::string* whyNot, std::string reason) {
    if (whyNot != nullptr) *whyNot = std::move(reason);
    return false;
}

}  // namespace

bool platformFileHasContent(const char* cePath, std::string* whyNot) {
    std::optional<std::wstring> named = widePath(cePath);
    if (!named) return fail(whyNot, "its name is not UTF-8");
    const std::wstring& path = *named;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesW(path.c_str());
        bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return fail(whyNot, folder ? "it is a folder" : systemMessage(error));
    }
    // A device ("NUL", "COM1") may give bytes or wait: only a file on a disk counts.
    unsigned char first = 0;
    DWORD got = 0;
    std::string problem;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        problem = "it is not a regular file";
    } else if (!ReadFile(file, &first, 1, &got, nullptr)) {
        problem = systemMessage(GetLastError());
    } else if (got != 1) {
        problem = "it is empty";
    }
    CloseHandle(file);
    return problem.empty() || fail(whyNot, problem);
}

}  // namespace pocketlaunch::detail
