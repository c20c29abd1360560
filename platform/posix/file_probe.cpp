// stat first, for a reason the user can act on; then the file is opened through openRegularAt
// (no wait on a FIFO, a device never opened) and its first byte read with pread.
#include "platform/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "open_regular.h"
#include "system_path.h"

namespace pocketlaunch::detail {

namespace {

// Empty when the status is that of a regular file with content.
const char* contentProblem(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    if (!S_ISREG(status.st_mode)) return "it is not a regular file";
    return status.st_size > 0 ? "" : "it is empty";
}

bool fail(std::string* whyNot, const char* reason) {
    if (whyNot != nullptr) *whyNot = reason;
    return false;
}

}  // namespace

bool platformFileHasContent(const char* cePath, std::string* whyNot) {
    if (cePath == nullptr || cePath[0] == 0) return fail(whyNot, std::strerror(ENOENT));
    std::string path = posixPath(cePath);
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return fail(whyNot, std::strerror(errno));
    if (*contentProblem(status) != 0) return fail(whyNot, contentProblem(status));
    int file = openRegularAt(AT_FDCWD, path.c_str(), O_RDONLY, 0);
    if (file < 0) return fail(whyNot, std::strerror(errno));
    const char* problem = "";
    unsigned char first;
    ssize_t count;
    do {
        problem = fstat(file, &status) == 0 ? contentProblem(status) : std::strerror(errno);
        count = *problem == 0 ? pread(file, &first, 1, 0) : 0;
    } while (count < 0 && errno == EINTR);
    if (count < 0) problem = std::strerror(errno);
    // Cut to nothing since it was looked at.
    if (count == 0 && *problem == 0) problem = "it is empty";
    close(file);
    return count == 1 || fail(whyNot, problem);
}

}  // namespace pocketlaunch::detail
