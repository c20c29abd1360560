#include "support/settings/settings_cache.h"

#include <cstdlib>
#include <cstring>

#include "support/files/file_access.h"

SettingsSlot settingsCache[2] = {};

namespace {

signed char upperAscii(signed char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace

int compareNamesNoCase(const char* first, const char* second) {
    if (first == nullptr || second == nullptr) return 1;
    for (;; ++first, ++second) {
        signed char a = static_cast<signed char>(*first);
        signed char b = static_cast<signed char>(*second);
        if (a == 0 && b == 0) return 0;
        a = upperAscii(a);
        b = upperAscii(b);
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
    if (std::strlen(file) >= sizeof slot.name) return &slot;
    std::strcpy(slot.name, file);
    unsigned char* text = nullptr;
    slot.size = readWholeFile(slot.name, &text);
    slot.text = slot.size > 0 ? text : nullptr;
    if (slot.text == nullptr) {
        std::free(text);
        slot.size = 0;
    }
    return &slot;
}

void releaseSettingsCache() {
    for (SettingsSlot& slot : settingsCache) {
        std::free(slot.text);
        slot = SettingsSlot{};
    }
}
