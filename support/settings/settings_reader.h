// Reading settings files: INI-style texts of [section] headers and key=value lines, answered by
// scanning the cached text of the file. Lines end at CR, LF or CR LF; blanks are space and tab;
// names compare ignoring ASCII case; the first matching section and key win.
#pragma once

#include "support/settings/settings_cache.h"

namespace pocketlaunch {

constexpr int kSettingsValueCapacity = 256;

// Holds the value that getSetting found last (or the number a number setter formatted).
extern char settingsValueBuffer[kSettingsValueCapacity];
// What getSetting returns when the section, or the key in it, is missing: two distinct empty
// texts, so that a caller can tell the cases apart by address.
extern const char noSectionText[1];
extern const char noKeyText[1];

// The value of key in section of file, in settingsValueBuffer (cut to 255 characters), or
// noSectionText or noKeyText; never null. The next read overwrites the buffer: copy the value.
const char* getSetting(const char* file, const char* section, const char* key);
// atoi and atof of what getSetting returns: 0 for a missing or non-numeric value.
int getSettingInt(const char* file, const char* section, const char* key);
float getSettingFloat(const char* file, const char* section, const char* key);

// Scanning primitives, shared with the writer. Positions are byte offsets into the slot's text;
// -1 means not found. None looks outside the text; a null slot is an empty text, and a null
// cursor, name or destination finds, matches and copies nothing.

// Advances the cursor while it is inside the text on one of the four bytes; returns it.
int skipCharSet(const SettingsSlot* slot, int* cursor, char c1, char c2, char c3, char c4);
// The first non-blank character of the next line that has one, or size.
int skipToNextLine(const SettingsSlot* slot, int position);
// Advances the cursor over the text that equals name ignoring ASCII case; returns how many
// characters matched (all of them when name[result] is its terminating zero).
int matchNameNoCase(const SettingsSlot* slot, int* cursor, const char* name);
unsigned char toLowerAscii(unsigned char byte);
// The position just after the ] of the first header of section, or -1.
int findSectionBody(const SettingsSlot* slot, const char* section);
// The position where the value of the first key line of key begins, searching the section body
// that starts at bodyStart, or -1.
int findKeyValue(const SettingsSlot* slot, int bodyStart, const char* key);
// Copies the rest of the cursor's line into destination, cut to capacity - 1 bytes and ended
// by a zero byte, and moves the cursor to the end of the line.
void copyValueLine(const SettingsSlot* slot, int* cursor, char* destination,
                   int capacity = kSettingsValueCapacity);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::copyValueLine;
using pocketlaunch::findKeyValue;
using pocketlaunch::findSectionBody;
using pocketlaunch::getSetting;
using pocketlaunch::getSettingFloat;
using pocketlaunch::getSettingInt;
using pocketlaunch::kSettingsValueCapacity;
using pocketlaunch::matchNameNoCase;
using pocketlaunch::noKeyText;
using pocketlaunch::noSectionText;
using pocketlaunch::settingsValueBuffer;
using pocketlaunch::skipCharSet;
using pocketlaunch::skipToNextLine;
using pocketlaunch::toLowerAscii;
#endif
