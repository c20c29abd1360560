// Small steps of the save machinery on Windows: whole reads and writes at a handle, what a file
// is, and the names beside it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/common/rewrite_backup.h"
#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// Opens an existing file with the access asked for, sharing it fully and following links;
// INVALID_HANDLE_VALUE when it cannot be.
HANDLE openExisting(const std::wstring& path, DWORD access);
// All the bytes at the handle's position; false on any failure.
bool writeAll(HANDLE file, const unsigned char* data, std::size_t count);
// The whole file from its start, appended to text.
bool readWhole(HANDLE file, std::string* text);
// The file's content becomes the bytes, on the disk when this returns true.
bool writeInPlace(HANDLE file, const std::string& bytes);
// The open file's identity and present state, and how many names it has.
bool identityOf(HANDLE file, FileIdentity* identity, DWORD* links);
// The file that a path leads to, its links followed; the path itself for a missing file.
std::wstring targetOf(const std::wstring& path);
// path with suffix added to its file name; a name too long to take it keeps its start and gets
// a hash of the whole name, so that no two names share it.
std::wstring sideName(const std::wstring& path, const std::wstring& suffix);

}  // namespace pocketlaunch::detail
