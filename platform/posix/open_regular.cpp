#include "open_regular.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pocketlaunch::detail {

int openRegularAt(int folder, const char* path, int flags, mode_t mode) {
    // Looked at first, so that opening a device has no chance to act on it.
    struct stat status;
    int lookFlags = (flags & O_NOFOLLOW) != 0 ? AT_SYMLINK_NOFOLLOW : 0;
    if (fstatat(folder, path, &status, lookFlags) == 0 && !S_ISREG(status.st_mode)) {
        errno = S_ISLNK(status.st_mode) ? ELOOP : EINVAL;
        return -1;
    }
    bool truncate = (flags & O_TRUNC) != 0;
    // Not blocking: a FIFO put at the name meanwhile would wait for its other end, for ever.
    int descriptor =
        openat(folder, path, (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (descriptor < 0) return -1;
    bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    int error = regular ? 0 : EINVAL;
    if (regular && (fcntl(descriptor, F_SETFL, flags & O_APPEND) != 0 ||
                    (truncate && ftruncate(descriptor, 0) != 0))) {
        error = errno;
    }
    if (error != 0) {
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

}  // namespace pocketlaunch::detail
