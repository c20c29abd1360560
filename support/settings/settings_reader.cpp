/*
 * Answers reads of settings files. getSetting finds or loads the file's cached slot, builds its
 * index, finds the section body and then the key's value, and copies that value into one shared
 * buffer that every read overwrites. Each find asks the index first and scans the bytes only when
 * the index answers kSettingsNotIndexed, so both paths must agree. The scanning helpers work on
 * byte offsets and never read outside the slot's text.
 */
#include "support/settings/settings_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/files/ascii_case.h"
#include "support/settings/settings_index.h"
#include "support/settings/settings_store.h"

namespace {

// A null slot is an empty text.
bool inside(const SettingsSlot* slot, int position) {
    return slot != nullptr && position >= 0 && position < slot->size;
}

// True when the byte at position is c; the end of the text is no character.
bool holds(const SettingsSlot* slot, int position, char c) {
    return inside(slot, position) && slot->text[position] == static_cast<unsigned char>(c);
}

}  // namespace

namespace pocketlaunch {

char settingsValueBuffer[kSettingsValueCapacity];
const char noSectionText[1] = "";
const char noKeyText[1] = "";

using pocketlaunch::detail::isSettingsLineBreak;

unsigned char toLowerAscii(unsigned char byte) {
    return static_cast<unsigned char>(pocketlaunch::detail::lowerAscii(static_cast<char>(byte)));
}

int skipCharSet(const SettingsSlot* slot, int* cursor, char c1, char c2, char c3, char c4) {
    if (cursor == nullptr) return -1;
    while (holds(slot, *cursor, c1) || holds(slot, *cursor, c2) || holds(slot, *cursor, c3) ||
           holds(slot, *cursor, c4)) {
        ++*cursor;
    }
    return *cursor;
}

int skipToNextLine(const SettingsSlot* slot, int position) {
    while (inside(slot, position) && !isSettingsLineBreak(slot->text[position])) ++position;
    // Skips blanks and further line breaks after the break, so empty lines are passed: in
    // "a\r\n\r\n  b", starting at 0 the loop stops at 1 and the skip returns 7, the b.
    return skipCharSet(slot, &position, ' ', '\t', '\r', '\n');
}

int matchNameNoCase(const SettingsSlot* slot, int* cursor, const char* name) {
    if (cursor == nullptr || name == nullptr) return 0;
    int matched = 0;
    while (name[matched] != 0 && inside(slot, *cursor) &&
           toLowerAscii(slot->text[*cursor]) ==
               toLowerAscii(static_cast<unsigned char>(name[matched]))) {
        ++*cursor;
        ++matched;
    }
    return matched;
}

int findSectionBody(const SettingsSlot* slot, const char* section) {
    if (section == nullptr) return -1;
    int indexed = pocketlaunch::detail::indexedSectionBody(slot, section);
    if (indexed != pocketlaunch::detail::kSettingsNotIndexed) return indexed;
    int cursor = 0;
    skipCharSet(slot, &cursor, ' ', '\t', '\r', '\n');
    while (inside(slot, cursor)) {
        if (holds(slot, cursor, '[')) {
            ++cursor;
            int matched = matchNameNoCase(slot, &cursor, section);
            // The whole name must match and be followed at once by ]: section "ab" against "[abc]"
            // matches 2 bytes, then finds c and moves on.
            if (section[matched] == 0 && holds(slot, cursor, ']')) return cursor + 1;
        }
        // The cursor may stand mid-line after a failed match; this moves it to the next line's
        // first non-blank byte.
        cursor = skipToNextLine(slot, cursor);
    }
    return -1;
}

int findKeyValue(const SettingsSlot* slot, int bodyStart, const char* key) {
    if (key == nullptr) return -1;
    int indexed = pocketlaunch::detail::indexedKeyValue(slot, bodyStart, key);
    if (indexed != pocketlaunch::detail::kSettingsNotIndexed) return indexed;
    int cursor = bodyStart;
    skipCharSet(slot, &cursor, ' ', '\t', '\r', '\n');
    while (inside(slot, cursor)) {
        // A header line ends the body, so keys of later sections are never found.
        if (holds(slot, cursor, '[')) return -1;
        int matched = matchNameNoCase(slot, &cursor, key);
        // Only blanks between name and = are skipped; the repeated pair fills the four slots.
        skipCharSet(slot, &cursor, ' ', '\t', ' ', '\t');
        if (key[matched] == 0 && holds(slot, cursor, '=')) {
            // Skips any run of = and blanks: in "a = = 5" the value starts at 6, the 5.
            return skipCharSet(slot, &cursor, '=', ' ', '\t', '=');
        }
        cursor = skipToNextLine(slot, cursor);
    }
    return -1;
}

void copyValueLine(const SettingsSlot* slot, int* cursor, char* destination, int capacity) {
    if (cursor == nullptr || destination == nullptr) return;
    int copied = 0;
    if (inside(slot, *cursor)) {
        int end = pocketlaunch::detail::settingsLineEnd(slot->text, slot->size, *cursor);
        // Leaves room for the zero byte: with capacity 256 a 300-byte line copies 255 bytes. A
        // capacity of 0 or less copies nothing.
        copied = std::clamp(end - *cursor, 0, std::max(capacity - 1, 0));
        if (copied > 0) {
            std::memcpy(destination, slot->text + *cursor, static_cast<std::size_t>(copied));
        }
        *cursor = end;
    }
    // With capacity 0 or less nothing is written, not even the zero byte.
    if (capacity > 0) destination[copied] = 0;
}

const char* getSetting(const char* file, const char* section, const char* key) {
    SettingsSlot* slot = pocketlaunch::detail::findOrLoadSettingsFile(file);
    // When there is no memory, the slot stays without an index and both finds scan.
    pocketlaunch::detail::indexSettingsText(slot);
    int body = findSectionBody(slot, section);
    // Returning distinct empty texts lets a caller tell a missing section from a missing key.
    if (body < 0) return noSectionText;
    int value = findKeyValue(slot, body, key);
    if (value < 0) return noKeyText;
    copyValueLine(slot, &value, settingsValueBuffer);
    return settingsValueBuffer;
}

int getSettingInt(const char* file, const char* section, const char* key) {
    return std::atoi(getSetting(file, section, key));
}

float getSettingFloat(const char* file, const char* section, const char* key) {
    return static_cast<float>(std::atof(getSetting(file, section, key)));
}

}  // namespace pocketlaunch
