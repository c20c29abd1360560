// The directory of the files held in pack archives. An archive is a version byte followed by
// records, each a 4-byte little-endian data size, a zero-terminated name (backslashes read as
// slashes), a pad byte that puts the data at an even position when the version is 2 or more,
// and the data. Opening an archive lists its files in packFiles; closing it takes the files
// listed from it off the list again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pocketlaunch {

constexpr int kPackNameCapacity = 44;  // 43 characters and the terminator
constexpr int kPackFileCapacity = 400;
constexpr int kPackSlotCapacity = 3;
// sizeAndUses holds the data size in its low 24 bits and the use count in its high 8 bits.
constexpr std::uint32_t kPackSizeMask = 0xFFFFFF;
constexpr int kPackUseShift = 24;

struct PackEntry {
    // A listed file's name (slashes as separators), or in a slot the archive's name as opened.
    char fileName[kPackNameCapacity];
    void* loadedData;    // the file's data once a user has loaded it; unused in slots
    std::FILE* archive;  // the open archive holding the file; in a slot, the archive itself
    std::uint32_t dataOffset;
    std::uint32_t sizeAndUses;  // in a slot: the archive's size, held at kPackSizeMask if larger
};

// Both tables start empty: they are constant-initialised, before any dynamic initialiser runs.
extern PackEntry packFiles[kPackFileCapacity];
extern int packFileCount;
extern PackEntry packSlots[kPackSlotCapacity];
extern int packSlotCount;

enum PackWalkMode { WalkRemove = 0, WalkAdd = 1, WalkOnly = 2 };

// Returns 0 when the names are equal ignoring the case of a-z, also when the longer one only
// adds ".zz" (exactly so); returns 1 otherwise, and when either is nullptr.
int packNamesEqual(const char* a, const char* b);

// The first of the count used records whose name equals name, or nullptr.
PackEntry* findPackEntry(PackEntry* table, int count, const char* name);

// The record at index count, with count raised, for the caller to fill; nullptr when the name
// is there already or the table's capacity records are all used.
PackEntry* appendPackEntry(PackEntry* table, int* count, int capacity, const char* name);
template <std::size_t Capacity>
PackEntry* appendPackEntry(PackEntry (&table)[Capacity], int* count, const char* name) {
    return appendPackEntry(table, count, static_cast<int>(Capacity), name);
}

// Removes the first record of that name, moving the later ones down; nothing when not there.
void removePackEntry(PackEntry* table, int* count, const char* name);

void clearPackEntry(PackEntry* entry);

// Lists a file with a use count of 0. nullptr when the name is listed already, is nullptr or
// longer than 43 characters, when size does not fit 24 bits, or when packFiles is full.
PackEntry* addPackFile(const char* name, void* data, std::uint32_t size, std::FILE* archive,
                       std::uint32_t dataOffset);
void dropPackFile(const char* name);

// Reads the archive's records up to total bytes, listing (WalkAdd), unlisting (WalkRemove) or
// only reading (WalkOnly) their names. The walk stops at a record cut off by the end.
void walkPack(std::FILE* archive, long long total, PackWalkMode mode);

// Opens an archive (named as for openFile) and lists its files. An archive that cannot be
// opened still takes its slot until closePack; one that is open already is left alone.
void openPack(const char* name);
// Unlists the files listed from the archive (a name that another archive listed first stays
// listed from that one) and closes it.
void closePack(const char* name);
// Reads the open archive's records without changing anything.
void scanPack(const char* name);

// For data inside a listed file's loaded range (its end included): lowers the use count of a
// file from an archive and returns 1 while uses remain; otherwise forgets the loaded data and
// returns 0. The data is not freed. Returns 0 for data in no listed range.
int releasePackData(const void* data);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::addPackFile;
using pocketlaunch::appendPackEntry;
using pocketlaunch::clearPackEntry;
using pocketlaunch::closePack;
using pocketlaunch::dropPackFile;
using pocketlaunch::findPackEntry;
using pocketlaunch::kPackFileCapacity;
using pocketlaunch::kPackNameCapacity;
using pocketlaunch::kPackSizeMask;
using pocketlaunch::kPackSlotCapacity;
using pocketlaunch::kPackUseShift;
using pocketlaunch::openPack;
using pocketlaunch::PackEntry;
using pocketlaunch::packFileCount;
using pocketlaunch::packFiles;
using pocketlaunch::packNamesEqual;
using pocketlaunch::packSlotCount;
using pocketlaunch::packSlots;
using pocketlaunch::PackWalkMode;
using pocketlaunch::releasePackData;
using pocketlaunch::removePackEntry;
using pocketlaunch::scanPack;
using pocketlaunch::WalkAdd;
using pocketlaunch::WalkOnly;
using pocketlaunch::walkPack;
using pocketlaunch::WalkRemove;
#endif
