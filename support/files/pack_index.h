// A hash table over the names of packFiles, so that a look-up does not compare every name. It
// learns of changes through the directory's own operations: a record that appendPackEntry
// hands out is compared as it stands until the table's next change through them, a count
// changed from outside makes it hash the names again, and every hit is checked against the
// record. Other tables are searched in order.
#pragma once

#include <cstddef>

#include "support/files/pack_directory.h"

namespace pocketlaunch::detail {

// What a look-up gives for a table the index does not cover.
constexpr int kPackNotIndexed = -2;

// The index of the first of the count records of table whose name equals name (as
// packNamesEqual has it), -1, or kPackNotIndexed.
int indexedPackFind(const PackEntry* table, int count, const char* name);

// The directory's changes of packFiles, each told to the index once made.
// Records up to count hold the names the caller gave them; the one at count is handed out.
void packRecordHandedOut(const PackEntry* table, int count);
// The directory wrote the name of the record at index.
void packRecordNamed(const PackEntry* table, int index);
// The record at index was taken out and the later ones moved down.
void packRecordRemoved(const PackEntry* table, int index);
void packRecordCleared(const PackEntry* entry);
// Records moved or went in other ways: every name is hashed again.
void packRecordsRearranged(const PackEntry* table, int count);

// Static bytes the index takes.
std::size_t packIndexBytes();

}  // namespace pocketlaunch::detail
