// The settings store's own steps, shared by the reader and the writer, and why a change was
// refused.
#pragma once

#include "platform/files.h"
#include "support/settings/settings_cache.h"

namespace pocketlaunch::detail {

// Capacity of the buffer each inserted line is formatted in, terminating zero included.
constexpr int kSettingsLineCapacity = 1024;

// Why a change, or a save, of a settings file did not reach the file.
enum class SettingsFailure {
    None,            // written
    BadArgument,     // a null argument, or a file name over 255 characters
    LineBreak,       // a CR or LF in the section, key or value
    LineTooLong,     // a line that does not fit kSettingsLineCapacity
    NotFoundAgain,   // a read would not find the change
    FileUnreadable,  // the file could not be read whole, when cached or at the save
    NoMemory,        // no room for the new text
    NotLocked,       // the writers' lock could not be had; the change stays cached
    LockBusy,        // another process held the lock past the bound; nothing changed
    NotReplaced,     // the file could not be replaced; the change stays cached
    NotCached,       // a save of a file that is not cached
};

// CR and LF end lines.
inline bool isSettingsLineBreak(unsigned char byte) {
    return byte == '\r' || byte == '\n';
}

// Spaces and tabs are the blanks around names and values.
inline bool isSettingsBlank(unsigned char byte) {
    return byte == ' ' || byte == '\t';
}

// Where the line holding position ends: its first line break, or size.
inline int settingsLineEnd(const unsigned char* text, int size, int position) {
    while (position < size && !isSettingsLineBreak(text[position])) ++position;
    return position;
}

// A file's bytes as read from the disk: null and 0 for a missing or empty file. problem is
// FileUnreadable or NoMemory when the file is there but did not come in whole; text then holds
// what was read.
struct SettingsFileText {
    unsigned char* text;
    int size;
    SettingsFailure problem;
};
SettingsFileText readSettingsFileText(const char* file);

// The first step of every read and write of a file: its cached slot, or the file loaded now,
// waiting for its lock until the deadline of the call.
SettingsSlot* findOrLoadSettingsFile(const char* file,
                                     PlatformDeadline deadline = platformLockDeadline());
// loadSettingsFile, waiting for the file's lock until the deadline of the call.
SettingsSlot* loadSettingsFileBefore(const char* file, PlatformDeadline deadline);

// Frees the slot's texts: it then holds no text, unsaved, of a readable file, under its name.
void emptySettingsSlot(SettingsSlot* slot);

// What setSetting and saveSettingsFile do, with the reason when the file was not written.
// written gets the bytes written, 0 when refused.
SettingsFailure changeSetting(const char* file, const char* section, const char* key,
                              const char* value, int* written);
SettingsFailure saveCachedSettings(const char* file, int* written);

}  // namespace pocketlaunch::detail
