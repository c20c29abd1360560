// The one way this layer opens a file by its name.
#pragma once

#include <sys/types.h>

namespace pocketlaunch::detail {

// Opens path (relative to the folder descriptor, or AT_FDCWD) as a regular file, close-on-exec,
// never as a controlling terminal, and without waiting on what is not a regular file: a FIFO, a
// device or a folder gives -1 (errno EINVAL) and a device is not even opened. flags are open's;
// O_NOFOLLOW is the caller's to add where a link at the name must not be followed. O_TRUNC
// empties the file only once it is known to be regular. The descriptor blocks as usual.
int openRegularAt(int folder, const char* path, int flags, mode_t mode);

}  // namespace pocketlaunch::detail
