// The two-slot cache of whole settings-file texts. Slot 1 holds the file loaded last, slot 0
// the one before it; a miss always drops slot 0.
#pragma once

namespace pocketlaunch {

namespace detail {
struct SettingsIndex;
}

constexpr int kSettingsNameCapacity = 256;

struct SettingsSlot {
    unsigned char* text;  // the whole file, size bytes, not terminated; null when empty
    int size;
    char name[kSettingsNameCapacity];  // as the caller gave it; empty marks a free slot
    // The file exists but did not come in whole (no read right, a read error, a short read):
    // text is not the file, so no write may put it in the file's place.
    bool unreadable;
    // True while text holds changes that no save has put in the file yet. savedText (savedSize
    // bytes, null when empty) then holds the file's bytes as this process last read or wrote
    // them, which the next save compares with the file on disk; otherwise text is those bytes.
    bool unsaved;
    unsigned char* savedText;
    int savedSize;
    // Look-ups over text, made by the first read after text was loaded or replaced and dropped
    // with it; null until then. Owned by the slot.
    detail::SettingsIndex* index;
};

// Slot 0 and slot 1.
using SettingsCache = SettingsSlot[2];
extern SettingsCache settingsCache;

// The slot holding file (names compared ignoring ASCII case), slot 0 first, or nullptr.
SettingsSlot* findSettingsSlot(const char* file);

// Drops slot 0, moves slot 1 down and reads file into slot 1, which it returns. A missing or
// empty file is cached as an empty text. A name that is null or longer than 255 characters is
// not cached: it gets a free, empty slot of its own that no lookup finds.
SettingsSlot* loadSettingsFile(const char* file);

// Frees both texts and empties both slots.
void releaseSettingsCache();

// Returns 0 when the names are equal ignoring the case of a-z, else -1 or 1 by signed byte
// order; returns 1 when either is null.
int compareNamesNoCase(const char* first, const char* second);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::compareNamesNoCase;
using pocketlaunch::findSettingsSlot;
using pocketlaunch::kSettingsNameCapacity;
using pocketlaunch::loadSettingsFile;
using pocketlaunch::releaseSettingsCache;
using pocketlaunch::SettingsCache;
using pocketlaunch::settingsCache;
using pocketlaunch::SettingsSlot;
#endif
