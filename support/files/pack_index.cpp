#include "support/files/pack_index.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "support/files/ascii_case.h"

namespace pocketlaunch::detail {
namespace {

constexpr int kSlotCount = 1024;  // a power of two, over twice the records
static_assert(kSlotCount >= 2 * kPackFileCapacity);

struct PackFileIndex {
    int settled;  // records [0, settled) are held, by the names they had when hashed
    std::uint32_t hashes[kPackFileCapacity];
    std::uint16_t slots[kSlotCount];  // a record's index + 1; 0 where free
};
constinit PackFileIndex fileIndex = {};

constexpr std::uint32_t kHashStart = 2166136261u;

// Letters fold as packNamesEqual folds them.
std::uint32_t hashByte(std::uint32_t hash, char byte) {
    return (hash ^ static_cast<unsigned char>(upperAscii(byte))) * 16777619u;
}

std::uint32_t hashRecordName(const char (&name)[kPackNameCapacity]) {
    std::uint32_t hash = kHashStart;
    for (int i = 0; i < kPackNameCapacity && name[i] != 0; ++i) hash = hashByte(hash, name[i]);
    return hash;
}

std::uint32_t slotOf(std::uint32_t hash) {
    return (hash ^ hash >> 16) & (kSlotCount - 1);
}

bool isPackFiles(const PackEntry* table) {
    return table == packFiles;
}

void insertSlot(int record) {
    std::uint32_t at = slotOf(fileIndex.hashes[record]);
    while (fileIndex.slots[at] != 0) at = (at + 1) & (kSlotCount - 1);
    fileIndex.slots[at] = static_cast<std::uint16_t>(record + 1);
}

void fillSlots() {
    std::memset(fileIndex.slots, 0, sizeof fileIndex.slots);
    for (int record = 0; record < fileIndex.settled; ++record) insertSlot(record);
}

// Hashes the names of the records from the last one held up to count.
void settle(int count) {
    for (; fileIndex.settled < count; ++fileIndex.settled) {
        fileIndex.hashes[fileIndex.settled] = hashRecordName(packFiles[fileIndex.settled].fileName);
        insertSlot(fileIndex.settled);
    }
}

void rehash(int record) {
    fileIndex.hashes[record] = hashRecordName(packFiles[record].fileName);
    fillSlots();
}

bool inRange(int count) {
    return count >= 0 && count <= kPackFileCapacity;
}

// The lowest held record that has this hash and equals name, or best when none is lower.
int probe(std::uint32_t hash, const char* name, int best) {
    for (std::uint32_t at = slotOf(hash); fileIndex.slots[at] != 0;
         at = (at + 1) & (kSlotCount - 1)) {
        int record = fileIndex.slots[at] - 1;
        if (fileIndex.hashes[record] == hash && (best < 0 || record < best) &&
            packNamesEqual(packFiles[record].fileName, name) == 0) {
            best = record;
        }
    }
    return best;
}

}  // namespace

int indexedPackFind(const PackEntry* table, int count, const char* name) {
    if (!isPackFiles(table) || name == nullptr || !inRange(count)) return kPackNotIndexed;
    // A count lowered from outside: the records may be others now.
    if (count < fileIndex.settled) packRecordsRearranged(table, count);
    // Names equal to name fold to it, to it with ".zz", or, where it ends in ".zz", to it
    // without those three characters.
    std::size_t length = std::strlen(name);
    bool endsInZz = length >= 3 && std::strcmp(name + length - 3, ".zz") == 0;
    std::size_t stem = endsInZz ? length - 3 : length;
    std::uint32_t hash = kHashStart;
    for (std::size_t at = 0; at < stem; ++at) hash = hashByte(hash, name[at]);
    std::uint32_t withoutZz = hash;
    for (std::size_t at = stem; at < length; ++at) hash = hashByte(hash, name[at]);
    std::uint32_t same = hash;
    for (char c : {'.', 'z', 'z'}) hash = hashByte(hash, c);
    int found = probe(same, name, -1);
    found = probe(hash, name, found);
    if (endsInZz) found = probe(withoutZz, name, found);
    if (found >= 0) return found;
    // Records handed out since the last change are compared as they stand.
    for (int record = fileIndex.settled; record < count; ++record) {
        if (packNamesEqual(packFiles[record].fileName, name) == 0) return record;
    }
    return -1;
}

void packRecordHandedOut(const PackEntry* table, int count) {
    if (!isPackFiles(table) || !inRange(count)) return;
    if (count < fileIndex.settled) packRecordsRearranged(table, count);
    settle(count);
}

void packRecordNamed(const PackEntry* table, int index) {
    if (!isPackFiles(table) || index < 0 || index >= kPackFileCapacity) return;
    if (index < fileIndex.settled) {
        rehash(index);
    } else {
        settle(index + 1);
    }
}

void packRecordRemoved(const PackEntry* table, int index) {
    if (!isPackFiles(table) || index < 0 || index >= fileIndex.settled) return;
    std::memmove(fileIndex.hashes + index, fileIndex.hashes + index + 1,
                 (fileIndex.settled - index - 1) * sizeof fileIndex.hashes[0]);
    --fileIndex.settled;
    fillSlots();
}

void packRecordCleared(const PackEntry* entry) {
    auto address = reinterpret_cast<std::uintptr_t>(entry);
    auto start = reinterpret_cast<std::uintptr_t>(packFiles);
    if (address < start || address >= start + sizeof packFiles) return;
    int record = static_cast<int>((address - start) / sizeof(PackEntry));
    if (record < fileIndex.settled) rehash(record);
}

void packRecordsRearranged(const PackEntry* table, int count) {
    if (!isPackFiles(table)) return;
    fileIndex.settled = 0;
    std::memset(fileIndex.slots, 0, sizeof fileIndex.slots);
    if (inRange(count)) settle(count);
}

std::size_t packIndexBytes() {
    return sizeof fileIndex;
}

}  // namespace pocketlaunch::detail
