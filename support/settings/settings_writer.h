// Writing settings files: each change is spliced into the cached text, which then replaces the
// whole file at once. Everything else stays byte for byte as it was. A write goes to the file as
// it lies on disk at that moment: under the writers' lock that every writing process takes, the
// file is read again, and if another process changed it, its bytes take the place of the cached
// text before the change is spliced in. Reads answer from the cached text alone.
#pragma once

#include <cstddef>

#include "support/settings/settings_cache.h"

namespace pocketlaunch {

// Sets key in section of file to value and writes the file. A missing section goes to the end
// of the file; a missing key goes first in its section; a present key keeps its line up to the
// value, and the value with the empty lines and blanks after it gives way to value and CR LF.
// Returns the bytes written. Returns 0 when the file was not written: the cached text then keeps
// the change when only the lock or the save failed. Refused with 0 and no change at all: a null
// argument, a name over 255 characters, a CR or LF in section, key or value, a line that does
// not fit 1024 bytes, a change that a read would not find (a key with leading blanks, a section
// whose header line goes on with another [), a file that could not be read whole, no memory.
int setSetting(const char* file, const char* section, const char* key, const char* value);
// The number formatted with "%d" or "%f" into settingsValueBuffer, then setSetting.
int setSettingInt(const char* file, const char* section, const char* key, int number);
int setSettingFloat(const char* file, const char* section, const char* key, float number);

// Writes the names of all section headers of file, in file order, into destination as zero-
// terminated names followed by one more zero byte (a name runs on to the next ], even past the
// end of its line). When the list does not fit capacity bytes, destination holds an empty list,
// a single zero byte, and nothing is written past capacity; nothing at all when capacity is
// below 1 or destination is null.
void listSettingSections(const char* file, char* destination, int capacity);
template <std::size_t Capacity>
void listSettingSections(const char* file, char (&destination)[Capacity]) {
    listSettingSections(file, destination, static_cast<int>(Capacity));
}

// Makes the file empty (creating it) and empties its cached copy.
void clearSettingsFile(const char* file);
// Clears the file, then frees its cache slot. Returns 0 when the file was cached; otherwise how
// slot 1's name orders against file's under compareNamesNoCase (-1 when slot 1 is free), or 1
// where that is 0 (the empty name).
int discardSettingsFile(const char* file);
// Puts the cached text of file in place of the file, as a write does: if another process changed
// the file since this one last read or wrote it, the file's bytes replace the cached text and are
// what is written. Returns the bytes written. Returns 0 when the file is not cached, could not be
// read whole, or was not replaced.
int saveSettingsFile(const char* file);

// Replaces the slot's text by its first prefixLength bytes, insertedLength bytes of inserted
// and suffixLength bytes from suffix (which may point into the current text). Returns false,
// leaving the text as it was, when the new text cannot be allocated or the slot is null.
bool spliceSettingsText(SettingsSlot* slot, int prefixLength, const char* inserted,
                        int insertedLength, const unsigned char* suffix, int suffixLength);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::clearSettingsFile;
using pocketlaunch::discardSettingsFile;
using pocketlaunch::listSettingSections;
using pocketlaunch::saveSettingsFile;
using pocketlaunch::setSetting;
using pocketlaunch::setSettingFloat;
using pocketlaunch::setSettingInt;
using pocketlaunch::spliceSettingsText;
#endif
