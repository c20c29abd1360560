// The diagnostic log "gerr.log" in the program folder. It is opened, and emptied, by the first
// message of a run, so a run that logs nothing leaves the previous log as it was.
#pragma once

#include <cstdio>

namespace pocketlaunch {

// Room for one formatted message, terminator included; a longer message is cut to fit.
constexpr int kLogMessageCapacity = 4096;

// The open log, or nullptr until a message has opened it. It stays open until the process ends.
extern std::FILE* errorLogFile;

// Opens the log if it is not open yet and writes the build-stamp header line.
void openErrorLog();

// Appends a printf-style message exactly as formatted (no line end or stamp added) and flushes
// it, so a crash right after loses nothing. Returns the bytes written; 0 when the log cannot be
// opened, in which case the next call tries again.
int logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::errorLogFile;
using pocketlaunch::kLogMessageCapacity;
using pocketlaunch::logPrintf;
using pocketlaunch::openErrorLog;
#endif
