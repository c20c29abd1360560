// Small steps of the save machinery on Windows: whole reads and writes at a handle, and what a
// file is.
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

}  // namespace pocketlaunch::detail
