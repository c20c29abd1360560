// Compiled by the log_format tests, never linked: a message passed to logPrintf as its format
// must not compile with the project's warnings, while the same message as an argument does.
#include "support/files/error_log.h"

int logText(const char* text) {
#ifdef LOG_TEXT_AS_FORMAT
    return logPrintf(text);
#else
    return logPrintf("%s", text);
#endif
}
