// A new file beside the old one, flushed to the disk and swapped in by ReplaceFileW, which keeps
// the old file's attributes, owner and security. Where it cannot, or the old file has other hard
// links, the file is rewritten in place instead (guarded_rewrite.h), with a copy of its old bytes
// beside it until the rewrite is on the disk.
#include <optional>
#include <string>

#include "file_io.h"
#include "guarded_rewrite.h"
#include "platform/common/side_name.h"
#include "platform/files.h"
#include "system_path.h"

namespace pocketlaunch::detail {
namespace {

// A new file beside path, made here so that no other file is ever taken over; its name in
// temporary, and in backup the name the old file takes while ReplaceFileW swaps them.
// INVALID_HANDLE_VALUE when none could be made.
HANDLE createTemporaryBeside(const std::wstring& path, std::wstring& temporary,
                             std::wstring& backup) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        DWORD process = GetCurrentProcessId();
        DWORD tick = GetTickCount() + attempt;
        temporary = sideName(path, sideNameSuffix(SideName::Replacing, process, tick));
        backup = sideName(path, sideNameSuffix(SideName::Replaced, process, tick));
        HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // A name taken by a file, or by a folder, which refuses access, is passed over.
        DWORD error = GetLastError();
        if (file != INVALID_HANDLE_VALUE ||
            (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
             error != ERROR_ACCESS_DENIED)) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// An existing file that this process could not open for writing, or a folder, stays protected,
// although replacing it by name might succeed. links gets how many names it has.
bool mayReplace(const std::wstring& path, DWORD* links) {
    HANDLE file = openExisting(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) return false;
    FileIdentity identity;
    bool known = identityOf(file, &identity, links);
    CloseHandle(file);
    return known;
}

// The complete new file takes the old one's place.
bool putInPlace(const std::wstring& temporary, const std::wstring& path) {
    return MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

bool replacePlatformFile(const char* cePath, const void* data, std::size_t count) {
    std::optional<std::wstring> named = widePath(cePath);
    if (!named) return false;
    std::wstring path = targetOf(*named);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    DWORD attributes = GetFileAttributesW(path.c_str());
    bool hasOld = attributes != INVALID_FILE_ATTRIBUTES;
    constexpr DWORD kUnwritable = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
    DWORD links = 1;
    if (hasOld && ((attributes & kUnwritable) != 0 || !mayReplace(path, &links))) return false;
    // A new file would split the links, each other name keeping the old text.
    if (hasOld && links > 1) return rewriteInPlace(path, bytes, count);

    std::wstring temporary;
    std::wstring backup;
    HANDLE file = createTemporaryBeside(path, temporary, backup);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool done = writeAll(file, bytes, count);
    done = done && FlushFileBuffers(file);
    done = CloseHandle(file) && done;
    // ReplaceFileW keeps the old file's attributes, owner and security; where it cannot, the
    // old file is rewritten in place, which keeps them too. The backup is named here, so that
    // one a killed save leaves is known to the next save's clearing.
    bool replaced =
        done && (hasOld ? ReplaceFileW(path.c_str(), temporary.c_str(), backup.c_str(),
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                        : putInPlace(temporary, path));
    if (replaced && hasOld) DeleteFileW(backup.c_str());
    // A ReplaceFileW that failed after moving the old file aside leaves it at the backup name.
    if (!replaced && hasOld) MoveFileExW(backup.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!replaced) DeleteFileW(temporary.c_str());
    if (done && !replaced && hasOld) return rewriteInPlace(path, bytes, count);
    return replaced;
}

}  // namespace pocketlaunch::detail
