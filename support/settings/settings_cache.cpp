#include "support/settings/settings_cache.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "support/files/file_access.h"
#include "support/files/text.h"

SettingsCache settingsCache = {};

namespace {

// Reads the slot's file whole. A file that is there but does not come in whole keeps what was
// read and is marked, so that a write never replaces the real file by that part.
void readSettingsText(SettingsSlot& slot) {
    std::FILE* file = openFile(slot.name, kOpenRead);
    if (file == nullptr) {
        slot.unreadable = !fileMissing(slot.name);
        return;
    }
    long size = fileSize(file);
    bool fits = size <= INT_MAX;
    if (size > 0 && fits) {
        slot.text = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
        slot.size = readFromFile(file, slot.text, static_cast<int>(size));
    }
    slot.unreadable = !fits || slot.size != size || std::ferror(file) != 0;
    closeFile(file);
    if (slot.size == 0) {
        std::free(slot.text);
        slot.text = nullptr;
    }
}

}  // namespace

int compareNamesNoCase(const char* first, const char* second) {
    if (first == nullptr || second == nullptr) return 1;
    for (;; ++first, ++second) {
        // Folding keeps zero a zero; the bytes order as signed values.
        signed char a = static_cast<signed char>(upperAscii(*first));
        signed char b = static_cast<signed char>(upperAscii(*second));
        if (a == 0 && b == 0) return 0;
        if (a < b) return -1;
        if (a > b) return 1;
    }
}

SettingsSlot* findSettingsSlot(const char* file) {
    for (SettingsSlot& slot : settingsCache) {
        if (slot.name[0] != 0 && compareNamesNoCase(slot.name, file) == 0) return &slot;
    }
    return nullptr;
}

SettingsSlot* loadSettingsFile(const char* file) {
    std::free(settingsCache[0].text);
    settingsCache[0] = settingsCache[1];
    settingsCache[1] = SettingsSlot{};
    SettingsSlot& slot = settingsCache[1];
    // A name that does not fit is treated as a missing file, never cut into another name.
    if (file == nullptr || std::strlen(file) >= sizeof slot.name) return &slot;
    std::strcpy(slot.name, file);
    readSettingsText(slot);
    return &slot;
}

SettingsSlot* findOrLoadSettingsFile(const char* file) {
    SettingsSlot* slot = findSettingsSlot(file);
    return slot != nullptr ? slot : loadSettingsFile(file);
}

void releaseSettingsCache() {
    for (SettingsSlot& slot : settingsCache) {
        std::free(slot.text);
        slot = SettingsSlot{};
    }
}
