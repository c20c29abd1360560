// How a file name of the library reaches the platform's file calls: a name starting with a
// backslash is a CE path already, any other lies in the program folder.
#pragma once

namespace pocketlaunch::detail {

// The CE path of a file name, or nullptr when there is none or it does not fit.
const char* platformPath(const char* name);

// Returns 1 when nothing lies under the name; returns 0 when something does or when that cannot
// be told.
int fileMissing(const char* name);

}  // namespace pocketlaunch::detail
