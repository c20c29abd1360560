// Pack archives from hostile bytes. The input holds two archives (a flag byte, the first
// archive's length in two bytes, the first archive, the second one); both are written to the
// program folder, opened, scanned, looked up and closed, beside an archive that does not
// exist. Every listed file must lie inside its archive, and closing every archive must leave
// both tables empty.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "support/files/file_access.h"
#include "support/files/pack_directory.h"

namespace {

const std::string& archiveName(int index) {
    static const std::string names[2] = {uniqueFileName("pack", "_a.pak"),
                                         uniqueFileName("pack", "_b.pak")};
    return names[index];
}

// Its slot is taken although it cannot be opened, until closePack frees it.
const char* const kMissingArchive = "fuzz_pack_no_such_archive.pak";

void writeArchive(int index, const std::string& bytes) {
    const std::string& name = archiveName(index);
    fuzzCheck(writeWholeFile(name.c_str(), bytes.data(), static_cast<int>(bytes.size())) ==
                  static_cast<int>(bytes.size()),
              "an archive could not be written");
}

// The look-up in packFiles, which the directory indexes, answers as the search in order does in
// a copy of it.
void expectIndexAnswersAsSearch(PackEntry (&copy)[kPackFileCapacity], const std::string& name) {
    PackEntry* inOrder = findPackEntry(copy, packFileCount, name.c_str());
    PackEntry* found = findPackEntry(packFiles, packFileCount, name.c_str());
    fuzzCheck(
        (found == nullptr ? -1 : found - packFiles) == (inOrder == nullptr ? -1 : inOrder - copy),
        "the index finds another listing than the search in order");
}

void expectListingsInsideArchives() {
    static PackEntry copy[kPackFileCapacity];
    std::memcpy(copy, packFiles, sizeof copy);
    fuzzCheck(packFileCount >= 0 && packFileCount <= kPackFileCapacity, "packFileCount");
    fuzzCheck(packSlotCount >= 0 && packSlotCount <= kPackSlotCapacity, "packSlotCount");
    for (int i = 0; i < packFileCount; ++i) {
        const PackEntry& entry = packFiles[i];
        fuzzCheck(std::memchr(entry.fileName, 0, sizeof entry.fileName) != nullptr,
                  "a listed name without its terminator");
        fuzzCheck(entry.archive != nullptr, "a listed file without an archive");
        fuzzCheck(std::strchr(entry.fileName, '\\') == nullptr, "a listed name with a backslash");
        long archiveSize = fileSize(entry.archive);
        std::uint64_t end = std::uint64_t{entry.dataOffset} + (entry.sizeAndUses & kPackSizeMask);
        fuzzCheck(end <= static_cast<std::uint64_t>(archiveSize), "a listed file past its archive");
        fuzzCheck((entry.sizeAndUses >> kPackUseShift) == 0, "a new listing with uses");
        // No two listings have equal names, so each is the first found by its own.
        fuzzCheck(findPackEntry(packFiles, packFileCount, entry.fileName) == &entry,
                  "a listed name finds another listing");
        std::string zz = std::string(entry.fileName) + ".zz";
        fuzzCheck(findPackEntry(packFiles, packFileCount, zz.c_str()) != nullptr,
                  "a listed name with .zz is not found");
        std::string name = entry.fileName;
        for (const std::string& query : {zz + ".zz", name.substr(0, name.size() / 2),
                                         name.substr(0, name.size() > 3 ? name.size() - 3 : 0)}) {
            expectIndexAnswersAsSearch(copy, query);
        }
    }
}

// Loads a listed file's data as a user of the directory would, then releases it use by use.
void loadAndRelease(int index, int uses) {
    if (index >= packFileCount) return;
    PackEntry& entry = packFiles[index];
    static unsigned char data[64];
    entry.loadedData = data;
    entry.sizeAndUses = (entry.sizeAndUses & kPackSizeMask) | static_cast<std::uint32_t>(uses)
                                                                  << kPackUseShift;
    std::uint32_t size = entry.sizeAndUses & kPackSizeMask;
    const unsigned char* inside = data + (size < sizeof data ? size : sizeof data - 1);
    for (int left = uses - 1; left > 0; --left) {
        fuzzCheck(releasePackData(inside) == 1, "a release with uses left gave 0");
    }
    fuzzCheck(releasePackData(data) == 0, "the last release gave 1");
    fuzzCheck(entry.loadedData == nullptr, "the last release kept the data");
    fuzzCheck(releasePackData(data) == 0, "a release of forgotten data gave 1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    std::uint8_t flags = input.byte();
    std::size_t firstLength = input.byte();
    firstLength |= std::size_t{input.byte()} << 8;
    writeArchive(0, input.bytes(firstLength));
    writeArchive(1, input.bytes(input.remaining()));

    const char* first = archiveName((flags & 1) != 0 ? 1 : 0).c_str();
    const char* second = archiveName((flags & 1) != 0 ? 0 : 1).c_str();
    openPack(first);
    if ((flags & 2) != 0) openPack(kMissingArchive);
    openPack(second);
    openPack(first);  // open already: nothing changes
    expectListingsInsideArchives();

    scanPack(first);
    scanPack(kMissingArchive);
    int countBeforeScan = packFileCount;
    scanPack(second);
    fuzzCheck(packFileCount == countBeforeScan, "a scan changed the listing");
    if (packFileCount > 0) loadAndRelease((flags >> 2) % packFileCount, 1 + (flags >> 5));

    if ((flags & 2) != 0) closePack(kMissingArchive);
    closePack((flags & 0x80) != 0 ? first : second);
    expectListingsInsideArchives();
    closePack((flags & 0x80) != 0 ? second : first);
    closePack(first);  // closed already: nothing changes
    fuzzCheck(packSlotCount == 0, "an archive slot outlived its close");
    fuzzCheck(packFileCount == 0, "a listing outlived the close of every archive");
    return 0;
}
