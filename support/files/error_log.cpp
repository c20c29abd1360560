/*
 * Opens the log on its first message, writes a header once, formats each message into a fixed
 * stack buffer and flushes after every write.
 */
#include "support/files/error_log.h"

#include <cstdarg>

#include "support/files/file_access.h"

namespace pocketlaunch {

constinit std::FILE* errorLogFile = nullptr;

namespace {

// Writes what the formatting produced, cut to the buffer, and flushes it at once.
int writeFormatted(const char (&buffer)[kLogMessageCapacity], int length) {
    // vsnprintf gives a negative length on a formatting error, and nothing is written then.
    if (length <= 0) return 0;
    // vsnprintf returns the length the whole message needed, so a 5000-byte message is cut to 4095
    // bytes, the buffer less its terminator.
    if (length >= kLogMessageCapacity) length = kLogMessageCapacity - 1;
    int written = writeToFile(errorLogFile, buffer, length);
    std::fflush(errorLogFile);
    return written;
}

}  // namespace

void openErrorLog() {
    // An open log means the header of this run is written already.
    if (errorLogFile != nullptr) return;
    errorLogFile = openFile("gerr.log", kOpenWrite);
    if (errorLogFile == nullptr) return;
    char buffer[kLogMessageCapacity];
    int length =
        std::snprintf(buffer, sizeof buffer,
                      "------------------- Compilation data: %s time: %s -------------------\n",
                      __DATE__, __TIME__);
    writeFormatted(buffer, length);
}

int logPrintf(const char* format, ...) {
    if (format == nullptr) return 0;
    openErrorLog();
    // A failed open leaves errorLogFile null, so the next call tries again.
    if (errorLogFile == nullptr) return 0;
    char buffer[kLogMessageCapacity];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return writeFormatted(buffer, length);
}

}  // namespace pocketlaunch
