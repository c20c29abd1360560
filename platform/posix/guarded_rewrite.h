// Rewriting a file in place (it keeps its owner, links, ACLs and extended attributes) with its
// old and new bytes kept beside it until the new ones are on the disk, and putting right a
// rewrite that a crash cut short.
#pragma once

#include <sys/stat.h>

#include <string>

#include "file_io.h"

namespace pocketlaunch::detail {

// The file at path, which must still be the file old describes, gets the bytes. Callers hold
// the writers' lock. On failure the file keeps its old bytes.
bool rewriteInPlace(const std::string& path, const struct stat& old, Bytes bytes);
// True when a backup of a rewrite of the file at path may lie beside it.
bool unfinishedRewriteBeside(const std::string& path);
// Under the writers' lock, where saves may clean up beside the file at path (mayCleanUpBeside):
// each backup this user left beside it goes back in when it was made of this very file and the
// file holds what the cut rewrite left; it stays while the file cannot be written, and is
// removed otherwise. A backup that is not this user's, or that has another name too, is left
// alone.
void putRightUnfinishedRewrites(const std::string& path);

}  // namespace pocketlaunch::detail
