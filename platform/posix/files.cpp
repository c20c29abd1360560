// A CE path becomes a POSIX path by turning each backslash into a slash, and a stream is opened
// only through openRegularAt: close-on-exec, never waiting on a FIFO, never opening a device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "open_regular.h"
#include "platform/files.h"
#include "system_path.h"

namespace pocketlaunch::detail {

std::FILE* openPlatformFile(const char* cePath, const char* mode) {
    bool reading = mode[0] == 'r';
    int access = std::strchr(mode, '+') != nullptr ? O_RDWR : reading ? O_RDONLY : O_WRONLY;
    int flags = access | (reading ? 0 : O_CREAT | O_TRUNC);
    int descriptor = openRegularAt(AT_FDCWD, posixPath(cePath).c_str(), flags, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, mode);
    if (file == nullptr) {
        int error = errno;
        close(descriptor);
        errno = error;
    }
    return file;
}

long long platformFileSize(std::FILE* file) {
    off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(file);
    return fseeko(file, position, SEEK_SET) == 0 ? size : -1;
}

bool seekPlatformFile(std::FILE* file, long long offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool platformFileMissing(const char* cePath) {
    struct stat info;
    return stat(posixPath(cePath).c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace pocketlaunch::detail
