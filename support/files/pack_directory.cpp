#include "support/files/pack_directory.h"

#include <cstring>

#include "platform/files.h"
#include "support/files/archive_reader.h"
#include "support/files/ascii_case.h"
#include "support/files/file_access.h"
#include "support/files/pack_index.h"

namespace pocketlaunch {

// constinit keeps the tables out of dynamic initialisation: they are empty before any static
// constructor of the program (the settings cache's among them) can run.
constinit PackEntry packFiles[kPackFileCapacity] = {};
constinit int packFileCount = 0;
constinit PackEntry packSlots[kPackSlotCapacity] = {};
constinit int packSlotCount = 0;

namespace {

// Room for a name inside an archive, terminator included; longer names skip their record.
constexpr int kRecordNameCapacity = 1024;
constexpr std::uint32_t kMaxDataOffset = 0xFFFFFFFF;

bool fitsPackName(const char* name) {
    if (name == nullptr) return false;
    for (int i = 0; i < kPackNameCapacity; ++i) {
        if (name[i] == 0) return true;
    }
    return false;
}

int findPackIndex(const PackEntry* table, int count, const char* name) {
    int indexed = pocketlaunch::detail::indexedPackFind(table, count, name);
    if (indexed != pocketlaunch::detail::kPackNotIndexed) return indexed;
    if (table == nullptr) return -1;
    for (int i = 0; i < count; ++i) {
        if (packNamesEqual(table[i].fileName, name) == 0) return i;
    }
    return -1;
}

enum class NameRead { Whole, Overlong, Short };

// Reads a zero-terminated name a byte at a time, backslashes turned into slashes.
NameRead readRecordName(pocketlaunch::detail::ArchiveReader& archive,
                        char (&name)[kRecordNameCapacity]) {
    for (int length = 0; length < kRecordNameCapacity; ++length) {
        unsigned char c = 0;
        if (!archive.readByte(&c)) return NameRead::Short;
        name[length] = c == '\\' ? '/' : static_cast<char>(c);
        if (c == 0) return NameRead::Whole;
    }
    return NameRead::Overlong;
}

// Unlists every file listed from the archive, keeping the others in their order. The listing
// itself says where each file came from, so an archive rewritten while open leaves no stale
// entries behind.
void dropPackFilesOf(const std::FILE* archive) {
    int kept = 0;
    for (int i = 0; i < packFileCount; ++i) {
        if (packFiles[i].archive != archive) packFiles[kept++] = packFiles[i];
    }
    packFileCount = kept;
    pocketlaunch::detail::packRecordsRearranged(packFiles, packFileCount);
}

bool readSize(pocketlaunch::detail::ArchiveReader& archive, std::uint32_t* size) {
    unsigned char bytes[4];
    for (unsigned char& byte : bytes) {
        if (!archive.readByte(&byte)) return false;
    }
    *size = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

void walkRecords(pocketlaunch::detail::ArchiveReader& archive, long long total, PackWalkMode mode) {
    unsigned char version = 0;
    if (!archive.readByte(&version)) return;
    // Positions are 64-bit, so no data size can wrap one back: every record moves forward.
    char name[kRecordNameCapacity];
    while (archive.position() < total) {
        std::uint32_t size = 0;
        if (!readSize(archive, &size)) return;
        NameRead read = readRecordName(archive, name);
        if (read == NameRead::Short) return;
        // The format gives such a record up and reads on from the bytes that follow.
        if (read == NameRead::Overlong) continue;
        long long dataOffset = archive.position();
        if (version >= 2 && dataOffset % 2 != 0) ++dataOffset;
        long long end = dataOffset + size;
        // A record cut off by the end is no whole file, and nothing after it can be trusted;
        // nor can a listing hold an offset past 32 bits, here or further on.
        if (end > total || dataOffset > kMaxDataOffset) return;
        if (mode == WalkAdd) {
            addPackFile(name, nullptr, size, archive.file(),
                        static_cast<std::uint32_t>(dataOffset));
        } else if (mode == WalkRemove) {
            dropPackFile(name);
        }
        archive.skipTo(end);
    }
}

}  // namespace

int packNamesEqual(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return 1;
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (pocketlaunch::detail::upperAscii(*a) != pocketlaunch::detail::upperAscii(*b)) return 1;
    }
    const char* rest = *a != 0 ? a : b;
    return rest[0] == 0 || std::strcmp(rest, ".zz") == 0 ? 0 : 1;
}

PackEntry* findPackEntry(PackEntry* table, int count, const char* name) {
    int index = findPackIndex(table, count, name);
    return index < 0 ? nullptr : &table[index];
}

PackEntry* appendPackEntry(PackEntry* table, int* count, int capacity, const char* name) {
    if (table == nullptr || count == nullptr || *count >= capacity ||
        findPackIndex(table, *count, name) >= 0)
        return nullptr;
    pocketlaunch::detail::packRecordHandedOut(table, *count);
    return &table[(*count)++];
}

void removePackEntry(PackEntry* table, int* count, const char* name) {
    if (count == nullptr) return;
    int index = findPackIndex(table, *count, name);
    if (index < 0) return;
    for (int i = index; i + 1 < *count; ++i) table[i] = table[i + 1];
    --*count;
    pocketlaunch::detail::packRecordRemoved(table, index);
}

void clearPackEntry(PackEntry* entry) {
    if (entry == nullptr) return;
    *entry = PackEntry{};
    pocketlaunch::detail::packRecordCleared(entry);
}

PackEntry* addPackFile(const char* name, void* data, std::uint32_t size, std::FILE* archive,
                       std::uint32_t dataOffset) {
    if (!fitsPackName(name) || size > kPackSizeMask) return nullptr;
    PackEntry* entry = appendPackEntry(packFiles, &packFileCount, name);
    if (entry == nullptr) return nullptr;
    std::memcpy(entry->fileName, name, std::strlen(name) + 1);
    pocketlaunch::detail::packRecordNamed(packFiles, static_cast<int>(entry - packFiles));
    entry->loadedData = data;
    entry->archive = archive;
    entry->dataOffset = dataOffset;
    entry->sizeAndUses = size;
    return entry;
}

void dropPackFile(const char* name) {
    removePackEntry(packFiles, &packFileCount, name);
}

void walkPack(std::FILE* archive, long long total, PackWalkMode mode) {
    if (archive == nullptr) return;
    pocketlaunch::detail::ArchiveReader reader(archive);
    walkRecords(reader, total, mode);
    reader.leaveStreamHere();
}

void openPack(const char* name) {
    if (!fitsPackName(name)) return;
    PackEntry* slot = appendPackEntry(packSlots, &packSlotCount, name);
    if (slot == nullptr) return;
    clearPackEntry(slot);
    std::memcpy(slot->fileName, name, std::strlen(name) + 1);
    slot->archive = openFile(name, kOpenRead);
    if (slot->archive == nullptr) return;
    // The true size, also where a long holds only 32 bits.
    long long size = pocketlaunch::detail::platformFileSize(slot->archive);
    if (size < 0) size = 0;
    slot->sizeAndUses = size > static_cast<long long>(kPackSizeMask)
                            ? kPackSizeMask
                            : static_cast<std::uint32_t>(size);
    if (size != 0) walkPack(slot->archive, size, WalkAdd);
}

void closePack(const char* name) {
    PackEntry* slot = findPackEntry(packSlots, packSlotCount, name);
    if (slot == nullptr) return;
    if (slot->archive != nullptr) dropPackFilesOf(slot->archive);
    closeFile(slot->archive);
    slot->archive = nullptr;
    removePackEntry(packSlots, &packSlotCount, name);
}

void scanPack(const char* name) {
    PackEntry* slot = findPackEntry(packSlots, packSlotCount, name);
    // Walks with the archive's true size, which the slot's 24 bits may not hold.
    if (slot != nullptr && slot->archive != nullptr) {
        walkPack(slot->archive, pocketlaunch::detail::platformFileSize(slot->archive), WalkOnly);
    }
}

int releasePackData(const void* data) {
    auto address = reinterpret_cast<std::uintptr_t>(data);
    for (int i = 0; i < packFileCount; ++i) {
        PackEntry& entry = packFiles[i];
        if (entry.loadedData == nullptr) continue;
        auto start = reinterpret_cast<std::uintptr_t>(entry.loadedData);
        std::uint32_t size = entry.sizeAndUses & kPackSizeMask;
        if (address < start || address - start > size) continue;
        if (entry.archive != nullptr) {
            std::uint32_t uses = entry.sizeAndUses >> kPackUseShift;
            // A release without a matching load leaves the count at 0 rather than wrapping it.
            if (uses > 0) --uses;
            entry.sizeAndUses = uses << kPackUseShift | size;
            if (uses > 0) return 1;
        }
        entry.loadedData = nullptr;
        return 0;
    }
    return 0;
}

}  // namespace pocketlaunch
