#include <io.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/windows_ce.h"
#include "wide_path.h"

namespace {

bool writeAll(HANDLE file, const unsigned char* data, std::size_t count) {
    while (count > 0) {
        DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        count -= written;
    }
    return true;
}

// A new file beside path, made here so that no other file is ever taken over; its name in
// temporary. INVALID_HANDLE_VALUE when none could be made.
HANDLE createTemporaryBeside(const std::wstring& path, std::wstring& temporary) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = path + L".new" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(GetTickCount() + attempt);
        HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// An existing file that this process could not open for writing, or a folder, stays protected,
// although replacing it by name might succeed.
bool mayReplace(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// ReplaceFileW keeps the old file's attributes and security; where the file system cannot do
// it, the write-through rename still replaces the file in one step.
bool moveOver(const std::wstring& temporary, const std::wstring& path, bool hasOld) {
    if (hasOld && ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    return MoveFileExW(temporary.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The writers' lock name of a file: a hash of its full path, folded to lower case as the file
// system compares names (a kernel object's name is shorter than a path may be). Empty when the
// path cannot be made full.
std::wstring lockName(const std::wstring& path) {
    DWORD capacity = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (capacity == 0) return L"";
    std::wstring full(capacity, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), capacity, full.data(), nullptr);
    if (length == 0 || length >= capacity) return L"";
    CharLowerBuffW(full.data(), length);
    // FNV-1a over the characters.
    unsigned long long hash = 14695981039346656037ull;
    for (DWORD i = 0; i < length; ++i) {
        hash = (hash ^ static_cast<unsigned short>(full[i])) * 1099511628211ull;
    }
    wchar_t digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 0xF];
    digits[16] = 0;
    return std::wstring(L"Local\\pocketlaunch-settings-") + digits;
}

}  // namespace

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

bool replacePlatformFile(const char* cePath, const void* data, std::size_t count) {
    std::optional<std::wstring> wide = widePath(cePath);
    if (!wide) return false;
    const std::wstring& path = *wide;
    DWORD attributes = GetFileAttributesW(path.c_str());
    bool hasOld = attributes != INVALID_FILE_ATTRIBUTES;
    constexpr DWORD kUnwritable = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
    if (hasOld && ((attributes & kUnwritable) != 0 || !mayReplace(path))) return false;

    std::wstring temporary;
    HANDLE file = createTemporaryBeside(path, temporary);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool done = writeAll(file, static_cast<const unsigned char*>(data), count);
    done = done && FlushFileBuffers(file);
    done = CloseHandle(file) && done;
    done = done && moveOver(temporary, path, hasOld);
    if (!done) DeleteFileW(temporary.c_str());
    return done;
}

// A named mutex in the session's namespace, named after the file's full path: it leaves no
// file behind, and the system releases it when its holder dies.
struct PlatformLock {
    HANDLE mutex;
};

PlatformLock* lockPlatformFile(const char* cePath) {
    std::optional<std::wstring> path = widePath(cePath);
    std::wstring name = path ? lockName(*path) : L"";
    if (name.empty()) return nullptr;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) return nullptr;
    // An abandoned mutex is held as well: its holder ended, and a save never leaves a file cut.
    DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return nullptr;
    }
    return new PlatformLock{mutex};
}

void unlockPlatformFile(PlatformLock* lock) {
    if (lock == nullptr) return;
    ReleaseMutex(lock->mutex);
    CloseHandle(lock->mutex);
    delete lock;
}

}  // namespace pocketlaunch::detail
