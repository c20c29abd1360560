#include "guarded_rewrite.h"

#include "file_io.h"
#include "platform/common/side_name.h"
#include "system_path.h"

#include <aclapi.h>

#include <string_view>
#include <vector>

namespace pocketlaunch::detail {
namespace {

// The names a backup beside path may have: a tagged Rewriting name, or an earlier version's
// slot, which has the same start.
std::vector<std::wstring> backupsBeside(const std::wstring& path) {
    return sideNamesFound(path, SideName::Rewriting, isSideNameTail<wchar_t>);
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

}  // namespace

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

namespace {

// The header, the old bytes and the new ones, flushed, under a fresh Rewriting name. Empty when
// none could be made.
std::wstring keepBackup(const std::wstring& path, const FileIdentity& file,
                        const std::string& oldBytes, const std::string& newBytes) {
    std::string text = rewriteBackupHeader(file, oldBytes.size(), newBytes.size());
    if (text.size() + oldBytes.size() + newBytes.size() > kLargestRewriteBackup) return L"";
    text += oldBytes;
    text += newBytes;
    for (int draw = 0; draw < kSideNameDraws; ++draw) {
        std::wstring name = sideName(path, taggedSideNameSuffix(SideName::Rewriting));
        HANDLE backup = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (backup == INVALID_HANDLE_VALUE) {
            // Taken: by a file, or by a folder, which refuses access.
            DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                error == ERROR_ACCESS_DENIED) {
                continue;
            }
            return L"";
        }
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

enum class BackupRead { Whole, NotABackup, Failed };

// The whole backup open as backup into text, its header read first into header, and its own
// modification time into made. A backup is never larger than kLargestRewriteBackup: a larger
// file is no backup and is not read.
BackupRead readBackup(HANDLE backup, RewriteBackup* header, std::string* text, std::int64_t* made) {
    char start[kLongestRewriteBackupHeader];
    DWORD got = 0;
    FileIdentity identity;
    DWORD links = 0;
    if (!ReadFile(backup, start, sizeof start, &got, nullptr) ||
        !identityOf(backup, &identity, &links)) {
        return BackupRead::Failed;
    }
    if (!readRewriteBackupHeader(std::string_view(start, got), header) ||
        header->size() > kLargestRewriteBackup || identity.size != header->size()) {
        return BackupRead::NotABackup;
    }
    *made = identity.modified;
    return readWhole(backup, text) ? BackupRead::Whole : BackupRead::Failed;
}

// Puts the backup open as backup back into the file at path when it goes back in. False when it
// must stay for a later writer: it or the file could not be read, or the file not written.
bool settleBackup(HANDLE backup, const std::wstring& path) {
    RewriteBackup header;
    std::string text;
    std::int64_t made = 0;
    BackupRead read = readBackup(backup, &header, &text, &made);
    if (read != BackupRead::Whole) return read == BackupRead::NotABackup;
    HANDLE file = openExisting(path, GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        // Gone: nothing to put back into.
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    FileIdentity now;
    DWORD links = 0;
    std::string nowBytes;
    bool settled = false;
    if (identityOf(file, &now, &links)) {
        // No rewrite leaves a file larger than a settings file can be.
        settled = now.size > kLargestRewriteBackup;
        if (!settled && readWhole(file, &nowBytes)) {
            settled = !putsBackRewrite(header, text, now, nowBytes, made) ||
                      writeInPlace(file, text.substr(header.headerSize, header.oldSize));
        }
    }
    CloseHandle(file);
    return settled;
}

}  // namespace

bool rewriteInPlace(const std::wstring& path, const unsigned char* data, std::size_t count) {
    HANDLE file = openExisting(path, GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) return false;
    FileIdentity began;
    DWORD links = 0;
    std::string before;
    std::string after(reinterpret_cast<const char*>(data), count);
    std::wstring backup;
    if (identityOf(file, &began, &links) && readWhole(file, &before)) {
        backup = keepBackup(path, began, before, after);
    }
    bool done = !backup.empty() && writeInPlace(file, after);
    // A write that failed half-way puts the old bytes back at once; a crash leaves them for the
    // next writer.
    if (done || (!backup.empty() && writeInPlace(file, before))) DeleteFileW(backup.c_str());
    CloseHandle(file);
    return done;
}

bool unfinishedRewriteBeside(const std::wstring& path) {
    return !backupsBeside(path).empty();
}

void putRightUnfinishedRewrites(const std::wstring& path) {
    // Saves clean up only beside a file of this user.
    HANDLE file = openExisting(path, READ_CONTROL);
    bool own = file != INVALID_HANDLE_VALUE && ownedByThisUser(file);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!own) return;
    for (const std::wstring& name : backupsBeside(path)) {
        HANDLE backup = openOwnLeftover(name, GENERIC_READ);
        if (backup == INVALID_HANDLE_VALUE) continue;
        bool settled = settleBackup(backup, path);
        CloseHandle(backup);
        // One that could not be put back stays for the next writer.
        if (settled) DeleteFileW(name.c_str());
    }
}

}  // namespace pocketlaunch::detail
