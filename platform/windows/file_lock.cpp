#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "file_io.h"
#include "guarded_rewrite.h"
#include "platform/common/side_name.h"
#include "platform/files.h"
#include "system_path.h"

namespace pocketlaunch::detail {

// A named mutex in the session's namespace, named after the file itself (its volume and file
// index), so that every name of one file shares it; a file still to be made has one named after
// its full path. It leaves no file behind, and the system releases it when its holder dies. A
// mutex has no shared mode: readers hold it alone too.
struct PlatformLock {
    HANDLE mutex;
};

namespace {

// The lock name of the file at path; empty when the path can be neither opened nor made full.
std::wstring lockName(const std::wstring& path) {
    HANDLE file = openExisting(path, FILE_READ_ATTRIBUTES);
    if (file != INVALID_HANDLE_VALUE) {
        FileIdentity identity;
        DWORD links = 0;
        bool known = identityOf(file, &identity, &links);
        CloseHandle(file);
        if (!known) return L"";
        wchar_t text[64];
        swprintf(text, 64, L"Local\\pocketlaunch-file-%08llx-%016llx",
                 static_cast<unsigned long long>(identity.device),
                 static_cast<unsigned long long>(identity.index));
        return text;
    }
    DWORD capacity = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (capacity == 0) return L"";
    std::wstring full(capacity, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), capacity, full.data(), nullptr);
    if (length == 0 || length >= capacity) return L"";
    // Folded to lower case as the file system compares names.
    CharLowerBuffW(full.data(), length);
    std::string hash =
        nameHash(std::string(reinterpret_cast<const char*>(full.data()), length * sizeof(wchar_t)));
    return L"Local\\pocketlaunch-settings-" + std::wstring(hash.begin(), hash.end());
}

// The names of regular files beside path that a save of it made with a stamped side name of
// that kind and left behind when it was killed.
std::vector<std::wstring> leftoversOf(const std::wstring& path, SideName kind) {
    std::vector<std::wstring> leftovers;
    std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
    std::wstring prefix = sideName(path, sideNameKind(kind)).substr(folder.size());
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(sideName(path, sideNameKind(kind) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return leftovers;
    do {
        std::wstring name = found.cFileName;
        std::wstring tail = name.substr(prefix.size() < name.size() ? prefix.size() : name.size());
        bool leftover = (found.dwFileAttributes &
                         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                        name.starts_with(prefix) && !tail.empty() &&
                        tail.find_first_not_of(L"0123456789-") == std::wstring::npos;
        if (leftover) leftovers.push_back(folder + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return leftovers;
}

// Clears what killed saves of this file left beside it. A save killed inside ReplaceFileW, after
// the old file took its Replaced name and before the new one took the file's, leaves no file:
// the old text goes back, since that save was never acknowledged. Then the rest goes: the
// backups and the new files that never took the name.
void clearSavingLeftovers(const std::wstring& path) {
    for (const std::wstring& backup : leftoversOf(path, SideName::Replaced)) {
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
            GetLastError() == ERROR_FILE_NOT_FOUND &&
            MoveFileExW(backup.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
            continue;
        }
        DeleteFileW(backup.c_str());
    }
    for (const std::wstring& temporary : leftoversOf(path, SideName::Replacing)) {
        DeleteFileW(temporary.c_str());
    }
}

}  // namespace

PlatformLock* lockPlatformFile(const char* cePath, PlatformLockKind kind,
                               PlatformLockFailure* failure) {
    *failure = PlatformLockFailure::Unavailable;
    std::optional<std::wstring> named = widePath(cePath);
    if (!named) return nullptr;
    std::wstring path = targetOf(*named);
    ULONGLONG deadline = GetTickCount64() + kPlatformLockWaitSeconds * 1000ull;
    for (;;) {
        std::wstring name = lockName(path);
        if (name.empty()) return nullptr;
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (mutex == nullptr) return nullptr;
        ULONGLONG now = GetTickCount64();
        DWORD wait = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        // An abandoned mutex is held as well: its holder ended, and what it left is put right.
        DWORD waited = WaitForSingleObject(mutex, wait);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            if (waited == WAIT_TIMEOUT) *failure = PlatformLockFailure::Busy;
            CloseHandle(mutex);
            return nullptr;
        }
        // A save that replaced the file while we waited gave the name another file.
        if (lockName(path) == name) {
            // Readers share the writers' lock, so they may put a cut rewrite right too.
            if (kind == PlatformLockKind::Writers || unfinishedRewriteBeside(path)) {
                putRightUnfinishedRewrites(path);
                clearSavingLeftovers(path);
            }
            *failure = PlatformLockFailure::None;
            return new PlatformLock{mutex};
        }
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        if (GetTickCount64() >= deadline) {
            *failure = PlatformLockFailure::Busy;
            return nullptr;
        }
    }
}

void unlockPlatformFile(PlatformLock* lock) {
    if (lock == nullptr) return;
    ReleaseMutex(lock->mutex);
    CloseHandle(lock->mutex);
    delete lock;
}

}  // namespace pocketlaunch::detail
