/*
 * Tests the pack directory by writing archives as bytes into a scratch folder, opening them with
 * openPack, and then reading the global tables packFiles and packSlots directly. The helpers build
 * archives in the on-disk layout and split the size and the use count that share one field.
 * Another helper reads a listed file's bytes straight from the host file, so each offset and size
 * is checked against where the data really lies. The fixture empties both tables before and after
 * every test, because the tables are global and one test would otherwise see another's entries.
 */
#include "support/files/pack_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/host_files.h"

namespace {

// One record of a built archive. The name and data are written as given, so tests can also build
// records that the directory must refuse or skip.
struct PackRecord {
    std::string name;
    std::string data;
    // The data size written in the record when it is not the data's true length.
    std::optional<std::uint32_t> declaredSize = {};
};

// The bytes of an archive: the version, then each record with the pad byte the format asks for.
std::string packArchive(unsigned char version, const std::vector<PackRecord>& records) {
    std::string bytes(1, static_cast<char>(version));
    for (const PackRecord& record : records) {
        // The size goes out as four bytes, least significant first. A declaredSize lets a record
        // claim more or less data than it holds, which the damaged and oversized cases need.
        std::uint32_t size = record.declaredSize.value_or(record.data.size());
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(size >> shift);
        bytes += record.name;
        bytes += '\0';
        // Worked example for version 2 with a first record named abc: 1 version byte + 4 size
        // bytes + 3 name bytes + the NUL make 9. That is odd, so a P is added and the data starts
        // at 10. With version 1 no pad is written and it starts at 9.
        if (version >= 2 && bytes.size() % 2 != 0) bytes += 'P';
        bytes += record.data;
    }
    return bytes;
}

// Returns the names in table order, so comparisons check the order as well as the content.
std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < packFileCount; ++i) names.emplace_back(packFiles[i].fileName);
    return names;
}

// The size sits in the bits under kPackSizeMask and the use count in the bits from kPackUseShift
// up. For a slot, the size field holds the archive's length, capped at kPackSizeMask as the 4 GiB
// test shows.
std::uint32_t sizeOf(const PackEntry& entry) {
    return entry.sizeAndUses & kPackSizeMask;
}
std::uint32_t usesOf(const PackEntry& entry) {
    return entry.sizeAndUses >> kPackUseShift;
}

// Looks a name up the way the directory does. It returns a pointer into packFiles, so tests can
// compare it with &packFiles[i].
PackEntry* listed(const char* name) {
    return findPackEntry(packFiles, packFileCount, name);
}

// Each test writes its archives into a folder of its own inside the program folder and starts
// and ends with empty tables.
class PackDirectory : public ::testing::Test {
  protected:
    // The test stops before writing anything if the scratch folder has no path.
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        emptyTables();
    }
    void TearDown() override { emptyTables(); }

    static void emptyTables() {
        while (packSlotCount > 0) closePack(packSlots[0].fileName);
        for (PackEntry& entry : packFiles) clearPackEntry(&entry);
        packFileCount = 0;
    }

    std::string hostPath(const std::string& fileName) const {
        return folder.path() + "/" + fileName;
    }

    // Writes an archive and returns its name as the directory takes it (program-folder relative).
    std::string writeArchive(const std::string& fileName, const std::string& bytes) const {
        writeHostFile(hostPath(fileName), bytes);
        // The host path and the returned name point at the same file because the scratch folder is
        // created inside the program folder.
        return folder.name() + "/" + fileName;
    }

    // The bytes that a listed file's offset and size point at in its archive.
    std::string dataOf(const std::string& fileName, const PackEntry& entry) const {
        std::ifstream in(hostPath(fileName), std::ios::binary);
        in.seekg(entry.dataOffset);
        std::string data(sizeOf(entry), '\0');
        in.read(data.data(), static_cast<std::streamsize>(data.size()));
        // A short read marks the result instead of returning partial bytes, so an offset or size
        // past the end of the file shows plainly in the failure message.
        return in ? data : "<past the end>";
    }

    // Created inside the executable's folder with a pack_ prefix. Its name is the first part of
    // every archive name the tests pass to openPack.
    ScratchFolder folder{executableFolder(), "pack_"};
};

}  // namespace

// packNamesEqual returns 0 for equal names and 1 otherwise. Only ASCII a to z fold, a lowercase
// .zz ending on either side is ignored while .ZZ or longer or shorter endings are not, and a null
// on either side is never equal.
TEST(PackNames, EqualIgnoringCaseOfAToZAndWithDotZz) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"Gfx/Title.tga", "gfx/title.tga", 0},
        {"Gfx/Title.tga", "gfx/title.tga.zz", 0},
        {"gfx/title.tga.zz", "GFX/TITLE.TGA", 0},
        {"Gfx/Title.tga", "gfx/title.tga.ZZ", 1},
        {"Gfx/Title.tga", "gfx/title.tg", 1},
        {"a.tga", "a.tga.zzz", 1},
        {"a.tga", "a.tga.z", 1},
        {"", "", 0},
        {"", ".zz", 0},
        {"[", "{", 1},        // only a to z fold
        {"\xE9", "\xC9", 1},  // bytes of 128 and above compare as they are
        {nullptr, "a", 1},
        {"a", nullptr, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packNamesEqual(c.a, c.b), c.result)
            << (c.a ? c.a : "(none)") << " / " << (c.b ? c.b : "(none)");
    }
}

// A lone version byte makes an archive with no records, and the slot's size field records the
// file's length, 1 here. An empty file, without even the version byte, still takes a slot and
// lists nothing.
TEST_F(PackDirectory, ArchiveOfOnlyTheVersionByteListsNothing) {
    std::string archive = writeArchive("v.pak", "\x02");
    openPack(archive.c_str());
    ASSERT_EQ(packSlotCount, 1);
    EXPECT_NE(packSlots[0].archive, nullptr);
    EXPECT_EQ(sizeOf(packSlots[0]), 1u);
    EXPECT_EQ(packFileCount, 0);

    std::string empty = writeArchive("empty.pak", "");
    openPack(empty.c_str());
    EXPECT_EQ(packSlotCount, 2);
    EXPECT_EQ(packFileCount, 0);
}

TEST_F(PackDirectory, DataStartsEvenFromVersionTwoOn) {
    struct Case {
        unsigned char version;
        const char* name;
        std::uint32_t offset;
    };
    // First data offsets traced through packArchive: version 1 with ab gives 1 + 4 + 2 + 1 = 8;
    // version 2 with abc reaches 9, which is odd, so the pad makes 10. Version 255 pads just as
    // version 2 does.
    const Case cases[] = {
        {1, "ab", 8}, {1, "abc", 9}, {2, "ab", 8}, {2, "abc", 10}, {255, "abc", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.name);
        std::string archive = writeArchive(
            "o.pak", packArchive(c.version, {{c.name, "DATA"}, {"next", "xyz"}, {"b", "1"}}));
        openPack(archive.c_str());
        ASSERT_EQ(listedNames(), (std::vector<std::string>{c.name, "next", "b"}));
        EXPECT_EQ(packFiles[0].dataOffset, c.offset);
        for (int i = 0; i < packFileCount; ++i) {
            const PackEntry& entry = packFiles[i];
            // Freshly listed files point at their slot's open archive, hold no loaded data and
            // have no uses.
            EXPECT_EQ(entry.archive, packSlots[0].archive);
            EXPECT_EQ(entry.loadedData, nullptr);
            EXPECT_EQ(usesOf(entry), 0u);
            if (c.version >= 2) {
                EXPECT_EQ(entry.dataOffset % 2, 0u) << entry.fileName;
            }
        }
        EXPECT_EQ(dataOf("o.pak", packFiles[0]), "DATA");
        EXPECT_EQ(dataOf("o.pak", packFiles[1]), "xyz");
        EXPECT_EQ(dataOf("o.pak", packFiles[2]), "1");
        // Closing the only archive empties both tables. The next case depends on this because it
        // rewrites o.pak and opens it again.
        closePack(archive.c_str());
        EXPECT_EQ(packFileCount, 0);
        EXPECT_EQ(packSlotCount, 0);
    }
}

// The headers are read through a buffer: records whose names and data lie across its edges, or
// whose data runs far past it, are listed as where each byte is read directly.
TEST_F(PackDirectory, RecordsAcrossTheReadBufferAreListedAtTheirPlaces) {
    std::vector<PackRecord> records;
    // Large sizes are mixed with tiny ones so that names, pads and data fall at many places
    // relative to the read buffer. Each name grows by one n per record, and each record's data is
    // one distinct letter, so a misplaced offset reads the wrong letters.
    for (std::size_t size : {0, 1, 16370, 16383, 16384, 3, 70000, 5, 40000, 2}) {
        // Built by appending: GCC 12 warns falsely on "literal" + std::string.
        std::string name(1, 'r');
        name += std::to_string(records.size());
        name.append(records.size(), 'n');
        records.push_back({name, std::string(size, static_cast<char>('a' + records.size()))});
    }
    std::string archive = writeArchive("big.pak", packArchive(2, records));
    openPack(archive.c_str());
    ASSERT_EQ(packFileCount, static_cast<int>(records.size()));
    for (int i = 0; i < packFileCount; ++i) {
        EXPECT_EQ(packFiles[i].fileName, records[i].name);
        EXPECT_EQ(dataOf("big.pak", packFiles[i]), records[i].data) << packFiles[i].fileName;
        EXPECT_EQ(packFiles[i].dataOffset % 2, 0u);
    }
    // Cut in the last record's data: that record is not whole and is not listed.
    std::string bytes = packArchive(2, records);
    closePack(archive.c_str());
    // Dropping the final byte leaves the last record, whose data size is 2, one byte short, so
    // only the first nine records are listed.
    std::string cut = writeArchive("cut.pak", bytes.substr(0, bytes.size() - 1));
    openPack(cut.c_str());
    EXPECT_EQ(packFileCount, static_cast<int>(records.size()) - 1);
}

TEST_F(PackDirectory, BackslashNamesAreFoundInAnyCaseAndWithDotZz) {
    std::string archive =
        writeArchive("g.pak", packArchive(1, {{"gfx\\logo.tga", "L"}, {"logo.tga.zz", "Z"}}));
    openPack(archive.c_str());
    // Backslashes in stored names become slashes when listed. Lookups fold case and ignore a
    // lowercase .zz on either the query or the listed name, but a .ZZ query finds nothing.
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"gfx/logo.tga", "logo.tga.zz"}));
    EXPECT_EQ(listed("GFX/LOGO.TGA"), &packFiles[0]);
    EXPECT_EQ(listed("gfx/logo.tga.zz"), &packFiles[0]);
    EXPECT_EQ(listed("gfx/logo.tga.ZZ"), nullptr);
    EXPECT_EQ(listed("logo.tga"), &packFiles[1]);
    EXPECT_EQ(listed("Logo.Tga.zz"), &packFiles[1]);
}

TEST_F(PackDirectory, SameNameInTwoArchivesIsListedFromTheFirstAndUnlistedWithIt) {
    std::string first = writeArchive("1.pak", packArchive(1, {{"a.tga", "first"}, {"x", "x"}}));
    std::string second = writeArchive("2.pak", packArchive(2, {{"A.TGA", "2"}, {"y", "y"}}));
    openPack(first.c_str());
    openPack(second.c_str());
    // A.TGA in the second archive equals a.tga, so it is skipped and the entry keeps the first
    // archive's data, while y still comes from the second archive.
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"a.tga", "x", "y"}));
    EXPECT_EQ(listed("a.tga")->archive, packSlots[0].archive);
    EXPECT_EQ(dataOf("1.pak", *listed("a.tga")), "first");

    // Closing the second archive removes only what it listed, leaving the first archive's entries
    // and its slot.
    closePack(second.c_str());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a.tga", "x"}));
    ASSERT_EQ(packSlotCount, 1);
    EXPECT_STREQ(packSlots[0].fileName, first.c_str());
    closePack(first.c_str());
    EXPECT_EQ(packFileCount, 0);
}

TEST_F(PackDirectory, AnArchiveRewrittenWhileOpenLeavesNoStaleEntries) {
    std::string rewritten = writeArchive("r.pak", packArchive(1, {{"a", "old"}, {"b", "b"}}));
    openPack(rewritten.c_str());
    // The file is replaced while open, so closePack must remove the entries listed when it was
    // opened. Afterwards, the name a from another archive must resolve to that archive and not to
    // a leftover entry.
    writeArchive("r.pak", packArchive(1, {{"c", "new"}}));
    closePack(rewritten.c_str());
    EXPECT_EQ(packFileCount, 0);

    std::string other = writeArchive("o.pak", packArchive(1, {{"a", "other"}}));
    openPack(other.c_str());
    ASSERT_EQ(listedNames(), std::vector<std::string>{"a"});
    EXPECT_EQ(listed("a")->archive, packSlots[0].archive);
    EXPECT_EQ(dataOf("o.pak", *listed("a")), "other");
}

TEST_F(PackDirectory, ClosingOrScanningWhatIsNotOpenChangesNothing) {
    std::string archive = writeArchive("a.pak", packArchive(2, {{"a", "1"}, {"b", "22"}}));
    openPack(archive.c_str());
    openPack(archive.c_str());  // open already: nothing more happens
    ASSERT_EQ(packSlotCount, 1);
    ASSERT_EQ(packFileCount, 2);

    // These are whole-array copies, unused records included, so any stray write by the calls below
    // shows up in the memcmp.
    std::vector<PackEntry> files(packFiles, packFiles + kPackFileCapacity);
    std::vector<PackEntry> slots(packSlots, packSlots + kPackSlotCapacity);
    closePack("other.pak");
    scanPack("other.pak");
    scanPack(archive.c_str());
    EXPECT_EQ(packFileCount, 2);
    EXPECT_EQ(packSlotCount, 1);
    EXPECT_EQ(std::memcmp(files.data(), packFiles, sizeof packFiles), 0);
    EXPECT_EQ(std::memcmp(slots.data(), packSlots, sizeof packSlots), 0);
}

TEST_F(PackDirectory, ArchiveThatCannotBeOpenedKeepsItsSlotUntilClosed) {
    std::string missing = folder.name() + "/missing.pak";
    // A missing file still takes a slot, with a null archive and no listed files. scanPack and
    // closePack both accept it, and the close frees the slot.
    openPack(missing.c_str());
    ASSERT_EQ(packSlotCount, 1);
    EXPECT_STREQ(packSlots[0].fileName, missing.c_str());
    EXPECT_EQ(packSlots[0].archive, nullptr);
    scanPack(missing.c_str());
    closePack(missing.c_str());
    EXPECT_EQ(packSlotCount, 0);
    EXPECT_EQ(packFileCount, 0);
}

TEST_F(PackDirectory, TablesAndNamesAreNeverOverrun) {
    std::vector<PackRecord> records;
    // This builds one record more than kPackFileCapacity. Expecting f399 in the last kept record
    // ties the test to a capacity of 400.
    for (int i = 0; i <= kPackFileCapacity; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        records.push_back({name, "d"});
    }
    std::string big = writeArchive("401.pak", packArchive(1, records));
    openPack(big.c_str());
    ASSERT_EQ(packFileCount, kPackFileCapacity);
    EXPECT_STREQ(packFiles[kPackFileCapacity - 1].fileName, "f399");
    EXPECT_EQ(listed("f400"), nullptr);
    // With the table full, both ways of adding a record are refused and the count stays at
    // capacity.
    EXPECT_EQ(addPackFile("extra", nullptr, 1, nullptr, 0), nullptr);
    EXPECT_EQ(appendPackEntry(packFiles, &packFileCount, "extra"), nullptr);
    EXPECT_EQ(packFileCount, kPackFileCapacity);
    closePack(big.c_str());
    EXPECT_EQ(packFileCount, 0);

    for (const char* name : {"1.pak", "2.pak", "3.pak", "4.pak"}) {
        std::string archive = writeArchive(name, packArchive(1, {{name, "d"}}));
        openPack(archive.c_str());
    }
    // Only three names are listed while packSlotCount reaches kPackSlotCapacity, so the fourth
    // archive finds no slot and lists nothing.
    EXPECT_EQ(packSlotCount, kPackSlotCapacity);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"1.pak", "2.pak", "3.pak"}));
    emptyTables();

    // 43 characters fit a name; 44 do not, for archives and listed files alike.
    std::string longest(43, 'n');
    std::string tooLong(44, 'n');
    std::string archive =
        writeArchive("n.pak", packArchive(1, {{tooLong, "1"}, {longest, "2"}, {"after", "3"}}));
    openPack(archive.c_str());
    // The 44-character record is skipped without losing the walk: the record after it is still
    // listed with its own data.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{longest, "after"}));
    EXPECT_EQ(dataOf("n.pak", *listed("after")), "3");
    EXPECT_EQ(addPackFile(tooLong.c_str(), nullptr, 1, nullptr, 0), nullptr);
    EXPECT_EQ(addPackFile(nullptr, nullptr, 1, nullptr, 0), nullptr);

    // The padding makes folder name + / + padding exactly 44 characters, so openPack refuses the
    // archive name and no second slot appears.
    std::string longName = writeArchive(std::string(44 - folder.name().size() - 1, 'p'), "\x01");
    ASSERT_EQ(longName.size(), 44u);
    openPack(longName.c_str());
    EXPECT_EQ(packSlotCount, 1);  // only n.pak
}

TEST_F(PackDirectory, ListedFilesKeepTheirOrderWhenOneIsDropped) {
    for (const char* name : {"a", "b", "c", "d"})
        ASSERT_NE(addPackFile(name, nullptr, 1, nullptr, 0), nullptr);
    // B equals b when case is ignored, so this add is refused. dropPackFile then finds b through
    // B.zz and the remaining files keep their order, and a second drop finds nothing.
    EXPECT_EQ(addPackFile("B", nullptr, 2, nullptr, 0), nullptr);
    dropPackFile("B.zz");
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a", "c", "d"}));
    dropPackFile("b");
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(PackDirectory, FileSizesMustFitTwentyFourBits) {
    // kPackSizeMask is the largest size the size bits hold, and one more is refused.
    EXPECT_NE(addPackFile("max", nullptr, kPackSizeMask, nullptr, 0), nullptr);
    EXPECT_EQ(addPackFile("over", nullptr, kPackSizeMask + 1, nullptr, 0), nullptr);

    // The walk goes past a file too large to list and lists the ones after it.
    std::string archive = writeArchive(
        "big.pak", packArchive(1, {{"big", std::string(kPackSizeMask + 1, 'b')}, {"after", "z"}}));
    openPack(archive.c_str());
    // max, added directly before the archive was opened, stays listed next to the archive's files.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"max", "after"}));
    EXPECT_EQ(dataOf("big.pak", *listed("after")), "z");
}

TEST_F(PackDirectory, DamagedArchivesListOnlyTheirWholeRecordsAndTheWalkEnds) {
    // Each case damages what follows one whole a.tga record. The walk must stop or skip without
    // listing anything damaged and must end instead of looping, and closePack must still empty the
    // table.
    const std::string whole = packArchive(1, {{"a.tga", "AAAA"}});
    const std::string twoRecords = packArchive(1, {{"a.tga", "AAAA"}, {"b.tga", "0123456789"}});
    struct Case {
        const char* damage;
        std::string bytes;
    };
    // Missing pad byte, traced: 1 + 4 + 6 (a.tga and its NUL) = 11, padded to 12, plus 4 data
    // bytes = 16. bc's size takes the position to 20 and its name and NUL to 23, which is odd, so
    // the pad would sit at 23, exactly where the cut falls.
    const Case cases[] = {
        {"cut in a size", whole + std::string("\x05\x00", 2)},
        {"cut in a name", whole + std::string("\x01\0\0\0par", 7)},
        {"cut in data", twoRecords.substr(0, twoRecords.size() - 3)},
        {"pad byte missing", packArchive(2, {{"a.tga", "AAAA"}, {"bc", ""}}).substr(0, 23)},
        {"size 0xFFFFFFEF",
         packArchive(1, {{"a.tga", "AAAA"}, {"b", "bb", 0xFFFFFFEF}, {"c", "cc"}})},
        // 5 header bytes and these sizes bring a 32-bit position back to where it was
        {"size 0xFFFFFFFB", packArchive(1, {{"a.tga", "AAAA"}, {"", "", 0xFFFFFFFB}, {"c", "cc"}})},
        {"size 0xFFFFFFFA", packArchive(2, {{"a.tga", "AAAA"}, {"", "", 0xFFFFFFFA}, {"c", "cc"}})},
        {"size 0xFFFFFFFF", packArchive(1, {{"a.tga", "AAAA"}, {"c", "cc", 0xFFFFFFFF}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        std::string archive = writeArchive("d.pak", c.bytes);
        openPack(archive.c_str());
        ASSERT_EQ(listedNames(), std::vector<std::string>{"a.tga"});
        EXPECT_EQ(dataOf("d.pak", packFiles[0]), "AAAA");
        scanPack(archive.c_str());
        closePack(archive.c_str());
        EXPECT_EQ(packFileCount, 0);
    }
}

TEST_F(PackDirectory, NameWithoutTerminatorInItsBufferGivesItsRecordUp) {
    // After 1024 name bytes the walk reads on, taking the bytes that follow as the next record.
    std::string hidden = std::string(1024, 'n') + std::string("\x02\0\0\0after", 9);
    // The walk gives up the 1024-byte name and then reads \x02\0\0\0 as a size of 2. It takes
    // after as the name, ended by packArchive's own NUL, and hi as its data.
    std::string archive = writeArchive("h.pak", packArchive(1, {{hidden, "hi"}}));
    openPack(archive.c_str());
    ASSERT_EQ(listedNames(), std::vector<std::string>{"after"});
    EXPECT_EQ(dataOf("h.pak", packFiles[0]), "hi");
}

TEST_F(PackDirectory, PositionsPastFourGibibytesDoNotWrap) {
    // A sparse archive: a huge record, one whose data starts just below 4 GiB, and one whose
    // data would start above it, which a 32-bit offset cannot hold.
    const std::uint32_t hugeSize = 0xFFFFFF00;
    // head is 10 bytes: the version, 4 size bytes, and huge with its NUL.
    std::string head = packArchive(1, {{"huge", "", hugeSize}});
    std::string tail =
        packArchive(1, {{"near", std::string(0x100, 'n')}, {"beyond", "b"}}).substr(1);
    std::string archive = writeArchive("s.pak", head);
    // The file is grown to hold huge's declared data without writing it, and the tail is appended
    // after that.
    std::filesystem::resize_file(hostPath("s.pak"), head.size() + hugeSize);
    std::ofstream(hostPath("s.pak"), std::ios::binary | std::ios::app) << tail;

    openPack(archive.c_str());
    ASSERT_EQ(listedNames(), std::vector<std::string>{"near"});
    // near's data starts at 10 + 0xFFFFFF00 + 9 (4 size bytes plus near and its NUL) = 0xFFFFFF13,
    // which is still under 4 GiB. Its 0x100 bytes end past 4 GiB, so beyond is not listed, and
    // huge is too large to list.
    EXPECT_EQ(packFiles[0].dataOffset, head.size() + hugeSize + 9);
    // The slot's size stops at kPackSizeMask instead of wrapping.
    EXPECT_EQ(sizeOf(packSlots[0]), kPackSizeMask);
}

TEST_F(PackDirectory, ReleasingDataCountsUsesDownToZero) {
    unsigned char memory[32] = {};
    unsigned char* data = memory + 8;
    std::FILE* archive = std::tmpfile();
    ASSERT_NE(archive, nullptr);
    PackEntry* fromArchive = addPackFile("a", data, 10, archive, 0);
    ASSERT_NE(fromArchive, nullptr);
    // Two uses are set by hand in the high bits, as if the data had been loaded twice.
    fromArchive->sizeAndUses |= 2u << kPackUseShift;

    // Pointers just before data and just past data + 10 match no entry, so nothing changes and 0
    // is returned.
    EXPECT_EQ(releasePackData(memory + 7), 0);
    EXPECT_EQ(releasePackData(data + 11), 0);
    EXPECT_EQ(fromArchive->loadedData, data);
    EXPECT_EQ(usesOf(*fromArchive), 2u);

    // A pointer inside the range lowers the count from 2 to 1. The returns seen here, 1 and then 0
    // below, follow the uses left.
    EXPECT_EQ(releasePackData(data + 3), 1);
    EXPECT_EQ(usesOf(*fromArchive), 1u);
    EXPECT_EQ(fromArchive->loadedData, data);
    EXPECT_EQ(releasePackData(data + 10), 0);  // the end of the range is included
    EXPECT_EQ(usesOf(*fromArchive), 0u);
    // Reaching zero uses forgets the data pointer but keeps the size.
    EXPECT_EQ(fromArchive->loadedData, nullptr);
    EXPECT_EQ(sizeOf(*fromArchive), 10u);

    // A release without a matching load: the count stays at 0.
    fromArchive->loadedData = data;
    EXPECT_EQ(releasePackData(data), 0);
    // A sizeAndUses of exactly 10 shows the count did not wrap below zero into the high bits.
    EXPECT_EQ(fromArchive->sizeAndUses, 10u);
    EXPECT_EQ(fromArchive->loadedData, nullptr);
    EXPECT_EQ(releasePackData(data), 0);

    // Data not from an archive is forgotten without touching its count.
    PackEntry* loose = addPackFile("b", data, 4, nullptr, 0);
    ASSERT_NE(loose, nullptr);
    loose->sizeAndUses |= 5u << kPackUseShift;
    // With no archive, a release clears loadedData but leaves the count at 5.
    EXPECT_EQ(releasePackData(data + 4), 0);
    EXPECT_EQ(loose->loadedData, nullptr);
    EXPECT_EQ(usesOf(*loose), 5u);
    std::fclose(archive);
}
