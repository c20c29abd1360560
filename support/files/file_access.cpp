#include "support/files/file_access.h"

#include <climits>
#include <cstdlib>

#include "platform/files.h"
#include "support/files/platform_path.h"

namespace pocketlaunch {

using pocketlaunch::detail::platformPath;

std::FILE* openFile(const char* name, int mode) {
    const char* streamMode = mode == kOpenRead ? "rb" : mode == kOpenWrite ? "wb" : "r+b";
    const char* path = platformPath(name);
    return path == nullptr ? nullptr : pocketlaunch::detail::openPlatformFile(path, streamMode);
}

int closeFile(std::FILE* file) {
    if (file == nullptr) return 0;
    std::fclose(file);
    return 1;
}

long fileSize(std::FILE* file) {
    if (file == nullptr) return 0;
    // Measured in 64 bits; where long has 32 (Windows, 32-bit Linux) a larger file has no size,
    // as when ftell fails. Whole-file reads measure in 64 bits themselves.
    long long size = pocketlaunch::detail::platformFileSize(file);
    return size < 0 || size > LONG_MAX ? 0 : static_cast<long>(size);
}

void seekFile(std::FILE* file, long offset) {
    if (file != nullptr) std::fseek(file, offset, SEEK_SET);
}

int readFromFile(std::FILE* file, void* buffer, int count) {
    if (file == nullptr || buffer == nullptr || count <= 0) return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(count), file));
}

int writeToFile(std::FILE* file, const void* buffer, int count) {
    if (file == nullptr || buffer == nullptr || count <= 0) return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), file));
}

int readWholeFile(const char* name, unsigned char** buffer) {
    if (buffer == nullptr) return 0;
    std::FILE* file = openFile(name, kOpenRead);
    if (file == nullptr) return 0;
    long long size = pocketlaunch::detail::platformFileSize(file);
    // A file whose size an int cannot count is treated like an unreadable one.
    if (size <= 0 || size > INT_MAX) {
        closeFile(file);
        return 0;
    }
    *buffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
    int count = readFromFile(file, *buffer, static_cast<int>(size));
    closeFile(file);
    return count;
}

int writeWholeFile(const char* name, const void* buffer, int count) {
    // Refused before the file is opened, which would empty it. No bytes need no buffer.
    if ((buffer == nullptr && count != 0) || count < 0) return 0;
    std::FILE* file = openFile(name, kOpenWrite);
    if (file == nullptr) return 0;
    int written = writeToFile(file, buffer, count);
    // Buffered data may still fail on its way to the disk: only a clean flush and close count.
    bool reached = std::fflush(file) == 0 && !std::ferror(file);
    reached = std::fclose(file) == 0 && reached;
    return reached && written == count ? written : 0;
}

}  // namespace pocketlaunch
