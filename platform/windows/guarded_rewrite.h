// Rewriting a file in place on Windows (it keeps its links, owner and security) with its old
// and new bytes kept beside it until the new ones are on the disk, and putting right a rewrite that
// a crash cut short: the same rules, and the same backup, as on Linux.
#pragma once

#include <cstddef>
#include <string>

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// The file at path gets the bytes. Callers hold the writers' lock. On failure the file keeps
// its old bytes.
bool rewriteInPlace(const std::wstring& path, const unsigned char* data, std::size_t count);
// True when a backup of a rewrite of the file at path may lie beside it.
bool unfinishedRewriteBeside(const std::wstring& path);
// Under the writers' lock, beside a file of this user: each backup of this user beside it goes
// back in when it was made of this very file and the file holds what the cut rewrite left; it
// stays while the file cannot be written, and is removed otherwise. A backup that is not this
// user's, a link or one with another name stays.
void putRightUnfinishedRewrites(const std::wstring& path);
// Opens what lies at name when it is a regular file of this user with no other name, not
// reached through a link: what a save of this user left. INVALID_HANDLE_VALUE otherwise.
HANDLE openOwnLeftover(const std::wstring& name, DWORD access);

}  // namespace pocketlaunch::detail
