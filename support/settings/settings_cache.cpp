#include "support/settings/settings_cache.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "support/files/ascii_case.h"
#include "support/files/file_access.h"
#include "support/files/file_saving.h"
#include "support/files/platform_path.h"
#include "support/settings/settings_index.h"
#include "support/settings/settings_store.h"

namespace pocketlaunch::detail {

SettingsFileText readSettingsFileText(const char* file) {
    SettingsFileText read{nullptr, 0, SettingsFailure::None};
    std::FILE* stream = openFile(file, kOpenRead);
    if (stream == nullptr) {
        if (fileMissing(file) == 0) read.problem = SettingsFailure::FileUnreadable;
        return read;
    }
    // In 64 bits: a file past what a long holds is unreadable, never empty.
    long long size = platformFileSize(stream);
    bool fits = size >= 0 && size <= INT_MAX;
    if (size > 0 && fits) {
        read.text = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
        read.size = readFromFile(stream, read.text, static_cast<int>(size));
    }
    if (size > 0 && fits && read.text == nullptr) {
        read.problem = SettingsFailure::NoMemory;
    } else if (!fits || read.size != size || std::ferror(stream) != 0) {
        read.problem = SettingsFailure::FileUnreadable;
    }
    closeFile(stream);
    if (read.size == 0) {
        std::free(read.text);
        read.text = nullptr;
    }
    return read;
}

SettingsSlot* findOrLoadSettingsFile(const char* file, PlatformDeadline deadline) {
    SettingsSlot* slot = findSettingsSlot(file);
    return slot != nullptr ? slot : loadSettingsFileBefore(file, deadline);
}

void emptySettingsSlot(SettingsSlot* slot) {
    std::free(slot->text);
    std::free(slot->savedText);
    dropSettingsIndex(slot);
    slot->text = nullptr;
    slot->size = 0;
    slot->unreadable = false;
    slot->unsaved = false;
    slot->savedText = nullptr;
    slot->savedSize = 0;
}

SettingsSlot* loadSettingsFileBefore(const char* file, PlatformDeadline deadline) {
    emptySettingsSlot(&settingsCache[0]);
    settingsCache[0] = settingsCache[1];
    settingsCache[1] = SettingsSlot{};
    SettingsSlot& slot = settingsCache[1];
    // A name that does not fit is treated as a missing file, never cut into another name.
    if (file == nullptr || std::strlen(file) >= sizeof slot.name) return &slot;
    std::strcpy(slot.name, file);
    // A file that is there but does not come in whole keeps what was read and is marked, so
    // that a write never replaces the real file by that part.
    SettingsFileText read;
    for (;;) {
        FileLock lock(file, PlatformLockKind::Readers, deadline);
        read = readSettingsFileText(file);
        // Past the deadline the file is read as it is.
        if (lock.readWhole() || std::chrono::steady_clock::now() >= deadline) break;
        std::free(read.text);
    }
    slot.text = read.text;
    slot.size = read.size;
    slot.unreadable = read.problem != SettingsFailure::None;
    return &slot;
}

}  // namespace pocketlaunch::detail

namespace pocketlaunch {

SettingsCache settingsCache = {};

using pocketlaunch::detail::emptySettingsSlot;

int compareNamesNoCase(const char* first, const char* second) {
    if (first == nullptr || second == nullptr) return 1;
    // A name found again is mostly the same bytes, which the C runtime compares fastest.
    if (std::strcmp(first, second) == 0) return 0;
    for (;; ++first, ++second) {
        // Equal bytes need no fold: a name found again is mostly the same bytes.
        if (*first == *second) {
            if (*first == 0) return 0;
            continue;
        }
        // Folding keeps zero a zero; the bytes order as signed values.
        signed char a = static_cast<signed char>(pocketlaunch::detail::upperAscii(*first));
        signed char b = static_cast<signed char>(pocketlaunch::detail::upperAscii(*second));
        if (a == 0 && b == 0) return 0;
        if (a < b) return -1;
        if (a > b) return 1;
    }
}

// A free slot is never found, though its empty name equals the empty file name: that name names
// no file, and matching it would hand out whichever slot happens to be free, so that a write
// under it would be kept in the cache or refused as unreadable, by what else is cached.
SettingsSlot* findSettingsSlot(const char* file) {
    for (SettingsSlot& slot : settingsCache) {
        if (slot.name[0] != 0 && compareNamesNoCase(slot.name, file) == 0) return &slot;
    }
    return nullptr;
}

SettingsSlot* loadSettingsFile(const char* file) {
    return pocketlaunch::detail::loadSettingsFileBefore(
        file, pocketlaunch::detail::platformLockDeadline());
}

void releaseSettingsCache() {
    for (SettingsSlot& slot : settingsCache) {
        emptySettingsSlot(&slot);
        slot = SettingsSlot{};
    }
}

}  // namespace pocketlaunch
