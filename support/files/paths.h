// The program folder and the small path operations of the library. Both backslash and slash
// separate narrow paths; the wide program folder is cut at backslashes only. A narrow path is
// UTF-8 on Windows and the system's bytes on Linux; a wide one is what the system takes (UTF-16
// on Windows). A path that does not fit its buffer is refused, never cut.
#pragma once

#include "platform/windows_ce.h"

namespace pocketlaunch {

// Capacity of the path buffers: module file name, program folder, joined narrow paths.
constexpr int kPathCapacity = 260;
// Capacity of programFolderPathW's result, terminator included.
constexpr int kWidePathCapacity = 256;

// The folder of the program's own executable, narrow, without a trailing separator, written to
// destination (capacity bytes, at least kPathCapacity). Returns destination, or nullptr when the
// module name is empty, ends with a separator or does not fit (in UTF-8 on Windows, where a
// letter may take up to three bytes).
char* programFolder(int capacity, char* destination);

// The wide program folder in a static buffer: the module name cut at its last backslash, so
// empty for the root folder. Empty too when the module name could not be had whole.
WCHAR* programFolderW();

// The wide program folder, a backslash and fileName (narrow, so UTF-8 on Windows), in a static
// buffer. Empty when the module name could not be had, fileName is nullptr or not UTF-8 on
// Windows, or the joined path does not fit kWidePathCapacity, so that starting it fails.
WCHAR* programFolderPathW(const char* fileName);

// Everything before the last separator of path into destination (may be path itself); an empty
// text when there is none or only a leading one. nullptr, destination untouched, when path is
// nullptr, empty or ends with a separator.
char* directoryPart(const char* path, char* destination);

// The text after the last separator, or the whole path; empty for nullptr or empty.
void fileNamePart(const char* path, char* destination);

// The text before the last separator; empty for nullptr, empty or no separator.
void folderPart(const char* path, char* destination);

// fileNamePart cut at its last dot, without the run of digits just before that dot.
void baseNamePart(const char* path, char* destination);

// 1 when the file-name parts of a and b have the same length and match position by position,
// ignoring case, any digit matching any digit; else 0 (also for name parts over 1023 bytes).
int namesMatchIgnoringDigits(const char* a, const char* b);

// The program folder, "/" and name in a static buffer; nullptr when it does not fit.
char* resolveInProgramFolder(const char* name);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::baseNamePart;
using pocketlaunch::directoryPart;
using pocketlaunch::fileNamePart;
using pocketlaunch::folderPart;
using pocketlaunch::kPathCapacity;
using pocketlaunch::kWidePathCapacity;
using pocketlaunch::namesMatchIgnoringDigits;
using pocketlaunch::programFolder;
using pocketlaunch::programFolderPathW;
using pocketlaunch::programFolderW;
using pocketlaunch::resolveInProgramFolder;
#endif
