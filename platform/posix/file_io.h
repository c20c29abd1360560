// Small steps of the save machinery: whole reads and writes at a descriptor, syncing, and what a
// file is.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "platform/common/rewrite_backup.h"

namespace pocketlaunch::detail {

struct Bytes {
    const unsigned char* data;
    std::size_t count;
};
inline Bytes bytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// All the bytes at offset; false on any failure.
bool writeAll(int descriptor, Bytes bytes, off_t offset);
// The whole file from its start, appended to text.
bool readAll(int descriptor, std::string* text);
// The file's content becomes the bytes, on the disk when this returns true.
bool writeInPlace(int descriptor, Bytes bytes);
// Makes a rename or a new name last; a folder that cannot be synced still holds it.
void syncFolder(const std::string& folder);
// True when the two describe one file.
inline bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
// The open file's identity and present state.
bool identityOf(int descriptor, FileIdentity* identity);
// True when a regular file of this user with no other name lies at path, not behind a link:
// what a save of this user left, and so one that may be read, put back and removed.
bool isOwnLeftover(const std::string& path, struct stat* info);

}  // namespace pocketlaunch::detail
