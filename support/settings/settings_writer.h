// Writing settings files: each change is spliced into the cached text, which then replaces the
// whole file at once. Everything else stays byte for byte as it was.
#pragma once

#include "support/settings/settings_cache.h"

// Capacity of the buffer each inserted line is formatted in, terminating zero included.
constexpr int kSettingsLineCapacity = 1024;

// Sets key in section of file to value and writes the file. A missing section goes to the end
// of the file; a missing key goes first in its section; a present key keeps its line up to the
// value, and the value with the empty lines and blanks after it gives way to value and CR LF.
// Returns the bytes written, or 0 when the file was not written. The cached text keeps a change
// that could not be saved. Refused with 0 and no change at all: a null argument, a name over 255
// characters, a CR or LF in section, key or value, a line that does not fit
// kSettingsLineCapacity, a change that a read would not find (a key with leading blanks, a
// section whose header line goes on with another [), a file that could not be read whole, no
// memory.
int setSetting(const char* file, const char* section, const char* key, const char* value);
// The number formatted with "%d" or "%f" into settingsValueBuffer, then setSetting.
int setSettingInt(const char* file, const char* section, const char* key, int number);
int setSettingFloat(const char* file, const char* section, const char* key, float number);

// Writes the names of all section headers of file, in file order, into destination as zero-
// terminated names followed by one more zero byte. The caller provides the room: the name
// lengths plus one byte per name plus one.
void listSettingSections(const char* file, char* destination);

// Makes the file empty (creating it) and empties its cached copy.
void clearSettingsFile(const char* file);
// Clears the file, then frees its cache slot. 0 when the file was cached, non-zero otherwise.
int discardSettingsFile(const char* file);
// Puts the cached text of file in place of the file. Returns the bytes written, or 0 when the
// file is not cached, could not be read whole, or was not replaced.
int saveSettingsFile(const char* file);

// Replaces the slot's text by its first prefixLength bytes, insertedLength bytes of inserted
// and suffixLength bytes from suffix (which may point into the current text). Returns false,
// leaving the text as it was, when the new text cannot be allocated.
bool spliceSettingsText(SettingsSlot* slot, int prefixLength, const char* inserted,
                        int insertedLength, const unsigned char* suffix, int suffixLength);
