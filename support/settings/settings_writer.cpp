#include "support/settings/settings_writer.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/files/file_access.h"
#include "support/files/file_saving.h"
#include "support/settings/settings_index.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_store.h"

namespace pocketlaunch::detail {
namespace {

bool hasLineBreak(const char* text) {
    return std::strpbrk(text, "\r\n") != nullptr;
}

bool fitsLine(std::size_t length) {
    return length < kSettingsLineCapacity;
}

// A line break in a name or value would start new lines, and sections, in the file.
SettingsFailure checkArguments(const char* file, const char* section, const char* key,
                               const char* value) {
    if (file == nullptr || section == nullptr || key == nullptr || value == nullptr ||
        std::strlen(file) >= kSettingsNameCapacity) {
        return SettingsFailure::BadArgument;
    }
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) {
        return SettingsFailure::LineBreak;
    }
    if (!fitsLine(std::strlen(section) + std::strlen("[]\r\n")) ||
        !fitsLine(std::strlen(key) + std::strlen(value) + std::strlen("=\r\n"))) {
        return SettingsFailure::LineTooLong;
    }
    return SettingsFailure::None;
}

// True when a line appended at the end would join text that stands on the last line at or after
// from, instead of beginning a line of its own.
bool appendJoinsText(const SettingsSlot* slot, int from) {
    int last = slot->size - 1;
    while (last >= from && isSettingsBlank(slot->text[last])) --last;
    return last >= from && !isSettingsLineBreak(slot->text[last]);
}

// The slot's text with the splice made, as a new text in spliced; false when it cannot be had.
bool spliceInto(const SettingsSlot* slot, int prefixLength, const char* inserted,
                int insertedLength, const unsigned char* suffix, int suffixLength,
                SettingsSlot* spliced) {
    if (prefixLength < 0 || prefixLength > slot->size || insertedLength < 0 || suffixLength < 0) {
        return false;
    }
    long long total = static_cast<long long>(prefixLength) + insertedLength + suffixLength;
    if (total > INT_MAX) return false;
    unsigned char* text = nullptr;
    if (total > 0) {
        text = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(total)));
        if (text == nullptr) return false;
    }
    if (prefixLength > 0) std::memcpy(text, slot->text, static_cast<std::size_t>(prefixLength));
    if (insertedLength > 0) {
        std::memcpy(text + prefixLength, inserted, static_cast<std::size_t>(insertedLength));
    }
    if (suffixLength > 0) {
        std::memcpy(text + prefixLength + insertedLength, suffix,
                    static_cast<std::size_t>(suffixLength));
    }
    spliced->text = text;
    spliced->size = static_cast<int>(total);
    return true;
}

// The new text takes the place of the old one, which the suffix may lie in, so the old one goes
// only now. Its first change keeps the text as it was saved, for the next save to compare.
void takeText(SettingsSlot* slot, const SettingsSlot& spliced) {
    dropSettingsIndex(slot);
    if (slot->unsaved) {
        std::free(slot->text);
    } else {
        slot->savedText = slot->text;
        slot->savedSize = slot->size;
        slot->unsaved = true;
    }
    slot->text = spliced.text;
    slot->size = spliced.size;
}

// True when a read of section and key in text gives value (without its leading blanks and =,
// cut to what the value buffer holds).
bool readsBack(const SettingsSlot* text, const char* section, const char* key, const char* value) {
    int body = findSectionBody(text, section);
    int position = body < 0 ? -1 : findKeyValue(text, body, key);
    if (position < 0) return false;
    char found[kSettingsValueCapacity];
    copyValueLine(text, &position, found, sizeof found);
    return std::strncmp(found, value + std::strspn(value, " \t="), sizeof found - 1) == 0;
}

// Splices the change into the slot's text.
SettingsFailure spliceSetting(SettingsSlot* slot, const char* section, const char* key,
                              const char* value) {
    // Room for a line break, a header line and a key line, each within kSettingsLineCapacity.
    char lines[2 * kSettingsLineCapacity + 2];
    int length;
    int start = slot->size;
    int end = slot->size;
    int body = findSectionBody(slot, section);
    int valueStart = body < 0 ? -1 : findKeyValue(slot, body, key);
    if (body < 0) {
        // The new section goes to the end with its key line; its header must begin a line.
        const char* lineBreak = appendJoinsText(slot, 0) ? "\r\n" : "";
        length = std::snprintf(lines, sizeof lines, "%s[%s]\r\n%s=%s\r\n", lineBreak, section, key,
                               value);
    } else if (valueStart >= 0) {
        start = valueStart;
        end = skipToNextLine(slot, start);
        length = std::snprintf(lines, sizeof lines, "%s\r\n", value);
    } else {
        // A new key goes first in its section. Appended after text on the header line, it would
        // become part of that text.
        start = end = skipToNextLine(slot, body);
        const char* lineBreak = start == slot->size && appendJoinsText(slot, body) ? "\r\n" : "";
        length = std::snprintf(lines, sizeof lines, "%s%s=%s\r\n", lineBreak, key, value);
    }
    SettingsSlot spliced{};
    if (!spliceInto(slot, start, lines, length, slot->text + end, slot->size - end, &spliced)) {
        return SettingsFailure::NoMemory;
    }
    // Some changes cannot be found again (a key with leading blanks, a section whose header line
    // goes on with another [): they are refused rather than reported as written.
    if (!readsBack(&spliced, section, key, value)) {
        std::free(spliced.text);
        return SettingsFailure::NotFoundAgain;
    }
    takeText(slot, spliced);
    return SettingsFailure::None;
}

// Calls visit(start, end) with the text positions of each section header's name, in file order.
template <typename Visit>
void forEachSectionName(const SettingsSlot* slot, Visit visit) {
    int cursor = 0;
    skipCharSet(slot, &cursor, ' ', '\t', ' ', '\t');
    while (cursor < slot->size) {
        if (slot->text[cursor] == '[') {
            ++cursor;
            // The name runs to the next ], even past the end of its line.
            const void* close = std::memchr(slot->text + cursor, ']',
                                            static_cast<std::size_t>(slot->size - cursor));
            visit(cursor,
                  close != nullptr
                      ? static_cast<int>(static_cast<const unsigned char*>(close) - slot->text)
                      : slot->size);
        }
        cursor = skipToNextLine(slot, cursor);
    }
}

bool sameBytes(const unsigned char* a, int aSize, const unsigned char* b, int bSize) {
    return aSize == bSize &&
           (aSize == 0 || std::memcmp(a, b, static_cast<std::size_t>(aSize)) == 0);
}

// Under the writers' lock: when the file's bytes differ from those this process last read or
// wrote, another process changed it, and its bytes become the cached text (changes of this
// process not saved yet give way to them).
SettingsFailure takeFileAsOnDisk(SettingsSlot* slot) {
    SettingsFileText read = readSettingsFileText(slot->name);
    if (read.problem != SettingsFailure::None) {
        std::free(read.text);
        return read.problem;
    }
    const unsigned char* known = slot->unsaved ? slot->savedText : slot->text;
    int knownSize = slot->unsaved ? slot->savedSize : slot->size;
    if (sameBytes(read.text, read.size, known, knownSize)) {
        std::free(read.text);
        return SettingsFailure::None;
    }
    emptySettingsSlot(slot);
    slot->text = read.text;
    slot->size = read.size;
    return SettingsFailure::None;
}

// Puts the slot's text in place of its file; the lock is held.
SettingsFailure saveSlot(SettingsSlot* slot, int* written) {
    if (!replaceWholeFile(slot->name, slot->text, slot->size)) return SettingsFailure::NotReplaced;
    std::free(slot->savedText);
    slot->savedText = nullptr;
    slot->savedSize = 0;
    slot->unsaved = false;
    *written = slot->size;
    return SettingsFailure::None;
}

}  // namespace

SettingsFailure changeSetting(const char* file, const char* section, const char* key,
                              const char* value, int* written) {
    *written = 0;
    SettingsFailure refusal = checkArguments(file, section, key, value);
    if (refusal != SettingsFailure::None) return refusal;
    // The load and the save wait for the lock within one bound.
    PlatformDeadline deadline = platformLockDeadline();
    SettingsSlot* slot = findOrLoadSettingsFile(file, deadline);
    if (slot->unreadable) return SettingsFailure::FileUnreadable;
    FileLock lock(slot->name, PlatformLockKind::Writers, deadline);
    if (lock.busy()) return SettingsFailure::LockBusy;
    if (lock.held()) refusal = takeFileAsOnDisk(slot);
    if (refusal == SettingsFailure::None) refusal = spliceSetting(slot, section, key, value);
    if (refusal != SettingsFailure::None) return refusal;
    // Without the lock the change cannot be saved safely; it waits in the cached text.
    if (!lock.held()) return SettingsFailure::NotLocked;
    return saveSlot(slot, written);
}

SettingsFailure saveCachedSettings(const char* file, int* written) {
    *written = 0;
    SettingsSlot* slot = findSettingsSlot(file);
    if (slot == nullptr) return SettingsFailure::NotCached;
    if (slot->unreadable) return SettingsFailure::FileUnreadable;
    FileLock lock(slot->name, PlatformLockKind::Writers, platformLockDeadline());
    if (lock.busy()) return SettingsFailure::LockBusy;
    if (!lock.held()) return SettingsFailure::NotLocked;
    SettingsFailure refusal = takeFileAsOnDisk(slot);
    return refusal != SettingsFailure::None ? refusal : saveSlot(slot, written);
}

}  // namespace pocketlaunch::detail

namespace pocketlaunch {

using pocketlaunch::detail::emptySettingsSlot;
using pocketlaunch::detail::FileLock;
using pocketlaunch::detail::PlatformLockKind;

bool spliceSettingsText(SettingsSlot* slot, int prefixLength, const char* inserted,
                        int insertedLength, const unsigned char* suffix, int suffixLength) {
    SettingsSlot spliced{};
    if (slot == nullptr ||
        !pocketlaunch::detail::spliceInto(slot, prefixLength, inserted, insertedLength, suffix,
                                          suffixLength, &spliced)) {
        return false;
    }
    pocketlaunch::detail::takeText(slot, spliced);
    return true;
}

int setSetting(const char* file, const char* section, const char* key, const char* value) {
    int written = 0;
    pocketlaunch::detail::changeSetting(file, section, key, value, &written);
    return written;
}

int setSettingInt(const char* file, const char* section, const char* key, int number) {
    std::snprintf(settingsValueBuffer, sizeof settingsValueBuffer, "%d", number);
    return setSetting(file, section, key, settingsValueBuffer);
}

int setSettingFloat(const char* file, const char* section, const char* key, float number) {
    std::snprintf(settingsValueBuffer, sizeof settingsValueBuffer, "%f",
                  static_cast<double>(number));
    return setSetting(file, section, key, settingsValueBuffer);
}

void listSettingSections(const char* file, char* destination, int capacity) {
    if (destination == nullptr || capacity < 1) return;
    const SettingsSlot* slot = pocketlaunch::detail::findOrLoadSettingsFile(file);
    // The room comes first: a list cut short would mislead, so one that does not fit is empty.
    long long room = 1;
    pocketlaunch::detail::forEachSectionName(slot,
                                             [&](int start, int end) { room += end - start + 1; });
    if (room > capacity) {
        destination[0] = 0;
        return;
    }
    int written = 0;
    pocketlaunch::detail::forEachSectionName(slot, [&](int start, int end) {
        std::memcpy(destination + written, slot->text + start,
                    static_cast<std::size_t>(end - start));
        written += end - start;
        destination[written++] = 0;
    });
    destination[written] = 0;
}

void clearSettingsFile(const char* file) {
    {
        // Emptied as opening it for writing does, with the lock or without it.
        FileLock lock(file, PlatformLockKind::Writers,
                      pocketlaunch::detail::platformLockDeadline());
        writeWholeFile(file, nullptr, 0);
    }
    SettingsSlot* slot = findSettingsSlot(file);
    // The caller gave the old content up, so the empty text may now take the file's place.
    if (slot != nullptr) emptySettingsSlot(slot);
}

int discardSettingsFile(const char* file) {
    clearSettingsFile(file);
    SettingsSlot* slot = findSettingsSlot(file);
    if (slot != nullptr) {
        emptySettingsSlot(slot);
        *slot = SettingsSlot{};
        return 0;
    }
    // Not cached: the order of the name against slot 1's, as a walk over both slots ends (mostly
    // -1, against a free slot); the empty name, equal to a free slot's, is never cached.
    int order = compareNamesNoCase(settingsCache[1].name, file);
    return order != 0 ? order : 1;
}

int saveSettingsFile(const char* file) {
    int written = 0;
    pocketlaunch::detail::saveCachedSettings(file, &written);
    return written;
}

}  // namespace pocketlaunch
