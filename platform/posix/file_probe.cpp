#include "platform/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "posix_paths.h"

namespace pocketlaunch::detail {

namespace {

bool isRegularWithContent(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_size > 0;
}

}  // namespace

// Looked at before it is opened, so that a device is never opened; O_NONBLOCK covers a FIFO put
// in its place meanwhile.
bool platformFileHasContent(const char* cePath) {
    if (cePath == nullptr || cePath[0] == 0) return false;
    std::string path = posixPath(cePath);
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !isRegularWithContent(status)) return false;
    int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return false;
    unsigned char first;
    ssize_t count;
    do {
        count = fstat(file, &status) == 0 && isRegularWithContent(status)
                    ? pread(file, &first, 1, 0)
                    : 0;
    } while (count < 0 && errno == EINTR);
    close(file);
    return count == 1;
}

}  // namespace pocketlaunch::detail
