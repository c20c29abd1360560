// Narrow (8-bit) and wide (16-bit) text convert by value on every platform: one byte is one
// character 0 to 255, with no code page, so text that is not a path (box texts, settings values)
// keeps its bytes. On Linux that is also how the system's wide paths hold a file name, so UTF-8
// names survive byte for byte. On Windows these are not path conversions: a narrow path is UTF-8
// there, and programFolder, programFolderPathW and the file calls convert it as such.
#pragma once

#include "platform/windows_ce.h"

namespace pocketlaunch {

// Writes each byte of source as one wide character, then a terminator. destination must hold
// strlen(source) + 1 characters.
void widenText(const char* source, WCHAR* destination);

// Writes the low 8 bits of each wide character of source, then a zero byte.
void narrowText(const WCHAR* source, char* destination);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::narrowText;
using pocketlaunch::widenText;
#endif
