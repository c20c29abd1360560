#include "platform/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "open_regular.h"
#include "posix_paths.h"

namespace pocketlaunch::detail {

bool platformFileHasContent(const char* cePath) {
    if (cePath == nullptr || cePath[0] == 0) return false;
    int file = openRegularAt(AT_FDCWD, posixPath(cePath).c_str(), O_RDONLY, 0);
    if (file < 0) return false;
    struct stat status;
    unsigned char first;
    ssize_t count;
    do {
        count = fstat(file, &status) == 0 && status.st_size > 0 ? pread(file, &first, 1, 0) : 0;
    } while (count < 0 && errno == EINTR);
    close(file);
    return count == 1;
}

}  // namespace pocketlaunch::detail
