// Narrow (8-bit) and wide (16-bit) text convert by value: one byte is one character 0 to 255.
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
