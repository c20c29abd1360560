// The Saving and Rewriting names beside a file: drawing a fresh one, finding what saves left at
// them, and whether a save may clear it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/common/side_name.h"

namespace pocketlaunch::detail {

// Makes something at a fresh side name of that kind beside path: make is called with names
// drawn anew while it fails for the name being taken (errno EEXIST, or ELOOP or EINVAL for a
// link or what is not a regular file). The name made, or empty.
std::string makeAtNewSideName(const std::string& path, SideName kind,
                              const std::function<bool(const std::string&)>& make);
// The side names of that kind beside path, tagged or at an earlier version's slot, that hold a
// regular file of this user with no other name: what saves of this user left there.
std::vector<std::string> ownSideNameLeftovers(const std::string& path, SideName kind);
// True when saves may put back and remove what lies beside target, the file that named (the
// path as the caller gave it) leads to: target is this user's, and no symbolic link of another
// user (root's aside) led there, which could point this user's saves at any of its files.
bool mayCleanUpBeside(const std::string& named, const std::string& target);
// Under the writers' lock, where saves may clean up beside the file at path (mayCleanUpBeside):
// removes what saves of this user that were killed before their rename left beside it.
void clearSavingLeftovers(const std::string& path);

}  // namespace pocketlaunch::detail
