#include <chrono>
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

// Two named mutexes in the session's namespace; neither leaves a file behind, and the system
// releases them when their holder dies. The first is named after the file's name: its folder
// (volume and file index) and the name folded to lower case, as the file system compares names.
// It stays the same while a save swaps a new file in under that name, which a lock named after
// the file could not: between ReplaceFileW's two renames the name leads nowhere, and a process
// looking then would take another lock and find no file. The second is named after the file
// itself (volume and file index), so that every hard link of it shares one; a file with links is
// rewritten in place and keeps its index. A mutex has no shared mode: readers hold them alone too.
struct PlatformLock {
    HANDLE name;
    HANDLE file;  // nullptr while the file is still to be made
};

namespace {

std::wstring identityText(const FileIdentity& identity) {
    wchar_t text[40];
    swprintf(text, 40, L"%08llx-%016llx", static_cast<unsigned long long>(identity.device),
             static_cast<unsigned long long>(identity.index));
    return text;
}

// The identity of what path names, followed if it is a link (a folder too); false when it cannot
// be opened.
bool identityAt(const std::wstring& path, FileIdentity* identity) {
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD links = 0;
    bool known = identityOf(handle, identity, &links);
    CloseHandle(handle);
    return known;
}

// The lock name of the name path; empty when its folder cannot be opened.
std::wstring nameLockName(const std::wstring& path) {
    std::size_t separator = path.find_last_of(L"\\/");
    std::wstring folder = separator == std::wstring::npos ? L"." : path.substr(0, separator + 1);
    std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
    FileIdentity identity;
    if (name.empty() || !identityAt(folder, &identity)) return L"";
    CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    std::string hash = nameHash(
        std::string(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(wchar_t)));
    return L"Local\\pocketlaunch-name-" + identityText(identity) + L"-" +
           std::wstring(hash.begin(), hash.end());
}

// The lock name of the file at path; empty when there is none yet.
std::wstring fileLockName(const std::wstring& path) {
    FileIdentity identity;
    if (!identityAt(path, &identity)) return L"";
    return L"Local\\pocketlaunch-file-" + identityText(identity);
}

// Waits until the deadline for the mutex called name. nullptr, with the reason in failure, when
// it was not taken. An abandoned mutex is taken as well: its holder ended, and what it left is put
// right under the lock.
HANDLE takeMutex(const std::wstring& name, ULONGLONG deadline, PlatformLockFailure* failure) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) return nullptr;
    ULONGLONG now = GetTickCount64();
    DWORD wait = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    DWORD waited = WaitForSingleObject(mutex, wait);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return mutex;
    if (waited == WAIT_TIMEOUT) *failure = PlatformLockFailure::Busy;
    CloseHandle(mutex);
    return nullptr;
}

void releaseMutex(HANDLE mutex) {
    if (mutex == nullptr) return;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

// True for the tail of a Replacing or Replaced name: the saving process and a tick.
bool isStampTail(const std::wstring& tail) {
    return !tail.empty() && tail.find_first_not_of(L"0123456789-") == std::wstring::npos;
}

// The names of regular files of this user beside path that a save of it made with a stamped
// side name of that kind and left behind when it was killed. Only what a save of this user
// left: another user's file at such a name is neither put in place of the file nor removed.
std::vector<std::wstring> leftoversOf(const std::wstring& path, SideName kind) {
    std::vector<std::wstring> leftovers = sideNamesFound(path, kind, isStampTail);
    std::erase_if(leftovers, [](const std::wstring& name) {
        HANDLE own = openOwnLeftover(name, 0);
        if (own == INVALID_HANDLE_VALUE) return true;
        CloseHandle(own);
        return false;
    });
    return leftovers;
}

// A save killed inside ReplaceFileW, after the old file took its Replaced name and before the
// new one took the file's, leaves no file at the name: the old file goes back, since that save
// was never acknowledged. True when one did.
bool putBackReplacedFile(const std::wstring& path) {
    for (const std::wstring& backup : leftoversOf(path, SideName::Replaced)) {
        if (MoveFileExW(backup.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    }
    return false;
}

// Clears what killed saves of this file left beside it: the old files that ReplaceFileW had
// moved aside and the new files that never took the name.
void clearSavingLeftovers(const std::wstring& path) {
    for (const std::wstring& backup : leftoversOf(path, SideName::Replaced)) {
        DeleteFileW(backup.c_str());
    }
    for (const std::wstring& temporary : leftoversOf(path, SideName::Replacing)) {
        DeleteFileW(temporary.c_str());
    }
}

}  // namespace

PlatformLock* lockPlatformFile(const char* cePath, PlatformLockKind kind,
                               PlatformDeadline callDeadline, PlatformLockFailure* failure) {
    *failure = PlatformLockFailure::Unavailable;
    std::optional<std::wstring> named = widePath(cePath);
    if (!named) return nullptr;
    std::wstring path = targetOf(*named);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        callDeadline - std::chrono::steady_clock::now());
    ULONGLONG deadline = GetTickCount64() + (left.count() > 0 ? left.count() : 0);
    std::wstring nameLock = nameLockName(path);
    if (nameLock.empty()) return nullptr;
    HANDLE nameMutex = takeMutex(nameLock, deadline, failure);
    if (nameMutex == nullptr) return nullptr;
    for (;;) {
        std::wstring fileLock = fileLockName(path);
        // Readers too: what a killed save moved aside is the file they should read.
        if (fileLock.empty() && putBackReplacedFile(path)) continue;
        HANDLE fileMutex = nullptr;
        if (!fileLock.empty()) {
            fileMutex = takeMutex(fileLock, deadline, failure);
            if (fileMutex == nullptr) break;
        }
        // A save through another name of the file, or another program, may have put another
        // file at this name while we waited.
        if (fileLockName(path) == fileLock) {
            // Readers share the writers' lock, so they may put a cut rewrite right too.
            if (kind == PlatformLockKind::Writers || unfinishedRewriteBeside(path)) {
                putRightUnfinishedRewrites(path);
                clearSavingLeftovers(path);
            }
            *failure = PlatformLockFailure::None;
            return new PlatformLock{nameMutex, fileMutex};
        }
        releaseMutex(fileMutex);
        if (GetTickCount64() >= deadline) {
            *failure = PlatformLockFailure::Busy;
            break;
        }
    }
    releaseMutex(nameMutex);
    return nullptr;
}

// Readers hold the mutexes whole, so no writer can change the file while they read.
bool platformReadWhole(const PlatformLock*) {
    return true;
}

void unlockPlatformFile(PlatformLock* lock) {
    if (lock == nullptr) return;
    releaseMutex(lock->file);
    releaseMutex(lock->name);
    delete lock;
}

}  // namespace pocketlaunch::detail
