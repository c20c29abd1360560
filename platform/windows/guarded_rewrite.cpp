#include "guarded_rewrite.h"

#include "file_io.h"
#include "platform/common/side_name.h"
#include "system_path.h"

#include <aclapi.h>

namespace pocketlaunch::detail {
namespace {

std::wstring backupName(const std::wstring& path, int slot) {
    return sideName(path, sideNameSuffix(SideName::Rewriting, slot));
}

// True when this process's user owns the open file.
bool ownedByThisUser(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    HANDLE token = nullptr;
    bool owned = false;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        alignas(TOKEN_USER) unsigned char buffer[256];
        DWORD size = 0;
        if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
            owned = EqualSid(owner, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) != 0;
        }
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return owned;
}

// Opens what lies at name when it is a regular file of this user with no other name, not
// reached through a link: what a rewrite of this user left. INVALID_HANDLE_VALUE otherwise.
HANDLE openOwnLeftover(const std::wstring& name, DWORD access) {
    HANDLE file = CreateFileW(name.c_str(), access | READ_CONTROL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    BY_HANDLE_FILE_INFORMATION info;
    bool own =
        GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        info.nNumberOfLinks == 1 && ownedByThisUser(file);
    if (own) return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

// The header and the old bytes, flushed, under the first backup name that takes a new file.
// Empty when none could be made.
std::wstring keepBackup(const std::wstring& path, const std::string& header,
                        const std::string& oldBytes) {
    for (int slot = 0; slot < kSideNameSlots; ++slot) {
        std::wstring name = backupName(path, slot);
        HANDLE backup = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (backup == INVALID_HANDLE_VALUE) continue;
        std::string text = header + oldBytes;
        bool kept =
            writeAll(backup, reinterpret_cast<const unsigned char*>(text.data()), text.size()) &&
            FlushFileBuffers(backup);
        CloseHandle(backup);
        if (kept) return name;
        DeleteFileW(name.c_str());
        return L"";
    }
    return L"";
}

// The old bytes of the backup open as backup, when they go back into file.
bool backupToPutBack(HANDLE backup, HANDLE file, std::string* oldBytes) {
    std::string text;
    FileIdentity made;
    FileIdentity began;
    FileIdentity now;
    DWORD links = 0;
    if (!readWhole(backup, &text) || !identityOf(backup, &made, &links)) return false;
    std::size_t header = readRewriteBackupHeader(text, &began);
    // A backup cut by the crash has fewer bytes than its file had.
    if (header == 0 || text.size() - header != began.size || file == INVALID_HANDLE_VALUE ||
        !identityOf(file, &now, &links) ||
        useOfRewriteBackup(began, now, made.modified) != BackupUse::PutBack) {
        return false;
    }
    *oldBytes = text.substr(header);
    return true;
}

}  // namespace

bool rewriteInPlace(const std::wstring& path, const unsigned char* data, std::size_t count) {
    HANDLE file = openExisting(path, GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) return false;
    FileIdentity began;
    DWORD links = 0;
    std::string before;
    std::wstring backup;
    if (identityOf(file, &began, &links) && readWhole(file, &before)) {
        began.size = before.size();
        backup = keepBackup(path, rewriteBackupHeader(began), before);
    }
    bool done = !backup.empty() &&
                writeInPlace(file, std::string(reinterpret_cast<const char*>(data), count));
    // A write that failed half-way puts the old bytes back at once; a crash leaves them for the
    // next writer.
    if (done || (!backup.empty() && writeInPlace(file, before))) DeleteFileW(backup.c_str());
    CloseHandle(file);
    return done;
}

bool unfinishedRewriteBeside(const std::wstring& path) {
    for (int slot = 0; slot < kSideNameSlots; ++slot) {
        DWORD attributes = GetFileAttributesW(backupName(path, slot).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
            return true;
        }
    }
    return false;
}

void putRightUnfinishedRewrites(const std::wstring& path) {
    for (int slot = 0; slot < kSideNameSlots; ++slot) {
        std::wstring name = backupName(path, slot);
        HANDLE backup = openOwnLeftover(name, GENERIC_READ);
        if (backup == INVALID_HANDLE_VALUE) continue;
        HANDLE file = openExisting(path, GENERIC_READ | GENERIC_WRITE);
        std::string oldBytes;
        bool settled = !backupToPutBack(backup, file, &oldBytes) || writeInPlace(file, oldBytes);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        CloseHandle(backup);
        // One that could not be put back stays for the next writer.
        if (settled) DeleteFileW(name.c_str());
    }
}

}  // namespace pocketlaunch::detail
