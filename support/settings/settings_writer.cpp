#include "support/settings/settings_writer.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/files/file_access.h"
#include "support/settings/settings_reader.h"

namespace {

bool hasLineBreak(const char* text) {
    return std::strpbrk(text, "\r\n") != nullptr;
}

bool fitsLine(std::size_t length) {
    return length < kSettingsLineCapacity;
}

// A line break in a name or value would start new lines, and sections, in the file.
bool acceptable(const char* file, const char* section, const char* key, const char* value) {
    if (file == nullptr || section == nullptr || key == nullptr || value == nullptr) return false;
    return std::strlen(file) < kSettingsNameCapacity && !hasLineBreak(section) &&
           !hasLineBreak(key) && !hasLineBreak(value) &&
           fitsLine(std::strlen(section) + std::strlen("[]\r\n")) &&
           fitsLine(std::strlen(key) + std::strlen(value) + std::strlen("=\r\n"));
}

// True when a line appended at the end would join text that stands on the last line at or after
// from, instead of beginning a line of its own.
bool appendJoinsText(const SettingsSlot* slot, int from) {
    int last = slot->size - 1;
    while (last >= from && (slot->text[last] == ' ' || slot->text[last] == '\t')) --last;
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

// The suffix may lie in the slot's current text, so that is freed only once the new one is made.
void takeText(SettingsSlot* slot, const SettingsSlot& spliced) {
    std::free(slot->text);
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

}  // namespace

bool spliceSettingsText(SettingsSlot* slot, int prefixLength, const char* inserted,
                        int insertedLength, const unsigned char* suffix, int suffixLength) {
    SettingsSlot spliced{};
    if (!spliceInto(slot, prefixLength, inserted, insertedLength, suffix, suffixLength, &spliced)) {
        return false;
    }
    takeText(slot, spliced);
    return true;
}

int setSetting(const char* file, const char* section, const char* key, const char* value) {
    if (!acceptable(file, section, key, value)) return 0;
    SettingsSlot* slot = findOrLoadSettingsFile(file);
    if (slot->unreadable) return 0;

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
        return 0;
    }
    // Some changes cannot be found again (a key with leading blanks, a section whose header line
    // goes on with another [): they are refused rather than reported as written.
    if (!readsBack(&spliced, section, key, value)) {
        std::free(spliced.text);
        return 0;
    }
    takeText(slot, spliced);
    return saveSettingsFile(file);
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

void listSettingSections(const char* file, char* destination) {
    const SettingsSlot* slot = findOrLoadSettingsFile(file);
    int cursor = 0;
    int written = 0;
    skipCharSet(slot, &cursor, ' ', '\t', ' ', '\t');
    while (cursor < slot->size) {
        if (slot->text[cursor] == '[') {
            ++cursor;
            // The name runs to the next ], even past the end of its line.
            for (int p = cursor; p < slot->size && slot->text[p] != ']'; ++p) {
                destination[written++] = static_cast<char>(slot->text[p]);
            }
            destination[written++] = 0;
        }
        cursor = skipToNextLine(slot, cursor);
    }
    destination[written] = 0;
}

void clearSettingsFile(const char* file) {
    writeWholeFile(file, nullptr, 0);
    SettingsSlot* slot = findSettingsSlot(file);
    if (slot == nullptr) return;
    std::free(slot->text);
    slot->text = nullptr;
    slot->size = 0;
    // The caller gave the old content up, so the empty text may now take the file's place.
    slot->unreadable = false;
}

int discardSettingsFile(const char* file) {
    clearSettingsFile(file);
    int comparison = 1;
    for (SettingsSlot& slot : settingsCache) {
        comparison = slot.name[0] == 0 ? 1 : compareNamesNoCase(slot.name, file);
        if (comparison == 0) {
            slot = SettingsSlot{};
            return 0;
        }
    }
    return comparison;
}

int saveSettingsFile(const char* file) {
    const SettingsSlot* slot = findSettingsSlot(file);
    if (slot == nullptr || slot->unreadable) return 0;
    return replaceWholeFile(slot->name, slot->text, slot->size);
}
