// A look-up table over a cached settings text: the first header of each section name and, per
// header, the first key line of each key, by a hash of their case-folded names. It answers
// exactly what the scan of the text answers, for the names it can: a section name without CR,
// LF or ], a key without CR, LF or = that does not end in a blank. Other names are left to the
// scan.
#pragma once

#include <cstddef>

#include "support/settings/settings_cache.h"

namespace pocketlaunch::detail {

// What an indexed look-up gives for a name the index cannot answer exactly.
constexpr int kSettingsNotIndexed = -2;

// Builds the slot's index over its current text, unless one is there already. Without memory
// for it the slot has none, and reads scan.
void indexSettingsText(SettingsSlot* slot);
// Frees the slot's index; the slot's text is being replaced or dropped.
void dropSettingsIndex(SettingsSlot* slot);

// The position just after the ] of the first header of section, -1, or kSettingsNotIndexed when
// the slot has no index over its text or the name is of a kind the index does not hold.
int indexedSectionBody(const SettingsSlot* slot, const char* section);
// The position where the first value of key begins in the body that starts at bodyStart, -1,
// or kSettingsNotIndexed (also when bodyStart is not where a header's body starts).
int indexedKeyValue(const SettingsSlot* slot, int bodyStart, const char* key);

// Heap bytes the slot's index takes.
std::size_t settingsIndexBytes(const SettingsSlot* slot);

}  // namespace pocketlaunch::detail
