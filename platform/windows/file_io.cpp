/*
 * Wraps the Windows handle calls the save machinery needs: opening an existing file, writing and
 * reading it whole, replacing its content in place, and reading what identifies it. writeInPlace
 * builds on writeAll. readWhole and writeInPlace each seek to the start first, so neither depends
 * on where an earlier call left the handle's position.
 */
#include "file_io.h"

#include "platform/common/append_read.h"

namespace pocketlaunch::detail {

HANDLE openExisting(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool writeAll(HANDLE file, const unsigned char* data, std::size_t count) {
    while (count > 0) {
        // WriteFile takes a DWORD count, so a larger buffer goes out in chunks of at most
        // 0x40000000 bytes; a 3 GiB buffer, for example, takes three calls.
        DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        // A write that reports zero bytes counts as a failure, so the loop cannot spin forever.
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        count -= written;
    }
    return true;
}

bool readWhole(HANDLE file, std::string* text) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return false;
        if (got == 0) return true;
        if (!appendRead(text, buffer, got)) return false;
    }
}

bool writeInPlace(HANDLE file, const std::string& bytes) {
    LARGE_INTEGER start{};
    // SetEndOfFile cuts off any old bytes past shorter new content, and FlushFileBuffers makes a
    // true result mean the bytes reached the disk.
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) &&
           writeAll(file, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) &&
           SetEndOfFile(file) && FlushFileBuffers(file);
}

namespace {

// Windows counts 100 ns from 1601; the backup header counts nanoseconds from 1970.
std::int64_t nanoseconds(const FILETIME& time) {
    constexpr std::int64_t kFrom1601To1970 = 116444736000000000LL;
    std::int64_t ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - kFrom1601To1970) * 100;
}

}  // namespace

bool identityOf(HANDLE file, FileIdentity* identity, DWORD* links) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    identity->device = info.dwVolumeSerialNumber;
    identity->index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    identity->modified = nanoseconds(info.ftLastWriteTime);
    // This file information has no separate change time, so changed repeats the last write time.
    identity->changed = identity->modified;
    identity->born = nanoseconds(info.ftCreationTime);
    *links = info.nNumberOfLinks;
    return true;
}

}  // namespace pocketlaunch::detail
