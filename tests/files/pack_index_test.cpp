// findPackEntry on packFiles answers from a hash table; these tests hold it to the answers of
// the search in order, which a copy of the table (no table of the directory's) still gets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/files/pack_directory.h"

namespace {

class PackIndex : public ::testing::Test {
  protected:
    void SetUp() override { emptyTable(); }
    void TearDown() override { emptyTable(); }

    static void emptyTable() {
        for (PackEntry& entry : packFiles) clearPackEntry(&entry);
        packFileCount = 0;
    }

    static void name(PackEntry* entry, const std::string& text) {
        ASSERT_NE(entry, nullptr);
        ASSERT_LT(text.size(), sizeof entry->fileName);
        std::memcpy(entry->fileName, text.c_str(), text.size() + 1);
    }

    // Every query finds in packFiles what the search in order finds in a copy of it.
    static void expectSearchInOrder(const std::vector<std::string>& queries) {
        static PackEntry copy[kPackFileCapacity];
        std::memcpy(copy, packFiles, sizeof copy);
        for (const std::string& query : queries) {
            PackEntry* inOrder = findPackEntry(copy, packFileCount, query.c_str());
            PackEntry* found = findPackEntry(packFiles, packFileCount, query.c_str());
            EXPECT_EQ(found == nullptr ? -1 : found - packFiles,
                      inOrder == nullptr ? -1 : inOrder - copy)
                << "query \"" << query << "\"";
        }
    }
};

// Names that equal others only by one side's ".zz", in both orders, and cases that differ.
TEST_F(PackIndex, FindsTheFirstEqualRecord) {
    for (const char* text : {"x.zz.zz", "x", "Gfx/Logo.tga.zz", "gfx/LOGO.TGA", "y.ZZ", "y"}) {
        PackEntry* entry = appendPackEntry(packFiles, &packFileCount, text);
        if (entry != nullptr) name(entry, text);
    }
    expectSearchInOrder({"x", "x.zz", "x.zz.zz", "X.ZZ", "x.zz.zz.zz", "gfx/logo.tga",
                         "GFX/LOGO.TGA.zz", "gfx/logo.tga.ZZ", "y", "y.zz", "Y.zz", "y.ZZ.zz", "",
                         ".zz", "z"});
    EXPECT_EQ(findPackEntry(packFiles, packFileCount, "x.zz"), &packFiles[0]);
    EXPECT_EQ(findPackEntry(packFiles, packFileCount, "GFX/logo.tga"), &packFiles[2]);
}

// Each way the table changes: records handed out and named by the caller (also after a
// look-up), removed, cleared, listed by the directory, renamed where the caller named them, and
// a count set from outside.
TEST_F(PackIndex, FollowsEveryChangeOfTheTable) {
    const std::vector<std::string> queries = {"a", "A.zz", "b", "c", "d", "e", "f", "g.zz"};
    name(appendPackEntry(packFiles, &packFileCount, "a"), "a");
    expectSearchInOrder(queries);
    PackEntry* b = appendPackEntry(packFiles, &packFileCount, "b");
    expectSearchInOrder(queries);  // found before its name is written: none
    name(b, "b");
    expectSearchInOrder(queries);
    name(b, "c");  // the last record handed out, named again
    expectSearchInOrder(queries);
    ASSERT_NE(addPackFile("d", nullptr, 1, nullptr, 0), nullptr);
    ASSERT_NE(addPackFile("e.zz", nullptr, 1, nullptr, 0), nullptr);
    expectSearchInOrder(queries);
    removePackEntry(packFiles, &packFileCount, "c");
    expectSearchInOrder(queries);
    clearPackEntry(&packFiles[0]);
    expectSearchInOrder(queries);
    EXPECT_EQ(findPackEntry(packFiles, packFileCount, ""), &packFiles[0]);
    dropPackFile("d");
    expectSearchInOrder(queries);
    packFileCount = 0;
    expectSearchInOrder(queries);
    name(&packFiles[0], "f");
    name(&packFiles[1], "g");
    packFileCount = 2;
    expectSearchInOrder(queries);
}

// A long run of random changes, each followed by the look-ups of names near the listed ones.
TEST_F(PackIndex, AnswersAsTheSearchInOrderThroughRandomChanges) {
    std::uint32_t state = 2024;
    auto next = [&state](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    auto randomName = [&]() {
        static const char* const stems[] = {"a", "A", "b", "a.zz", "A.ZZ", "b.zz.zz", "c/D"};
        std::string text = stems[next(7)];
        if (next(3) == 0) text += ".zz";
        return text;
    };
    for (int step = 0; step < 3000; ++step) {
        std::string text = randomName();
        switch (next(6)) {
            case 0:
            case 1:
                if (PackEntry* entry = appendPackEntry(packFiles, &packFileCount, text.c_str())) {
                    name(entry, randomName());  // not always the name it was asked for
                }
                break;
            case 2:
                addPackFile(text.c_str(), nullptr, 1, nullptr, 0);
                break;
            case 3:
                removePackEntry(packFiles, &packFileCount, text.c_str());
                break;
            case 4:
                if (packFileCount > 0) clearPackEntry(&packFiles[next(packFileCount)]);
                break;
            default:
                if (packFileCount > 0) packFileCount = static_cast<int>(next(packFileCount));
                break;
        }
        std::vector<std::string> queries;
        for (int i = 0; i < 4; ++i) queries.push_back(randomName());
        expectSearchInOrder(queries);
        if (HasFailure()) break;
    }
}

}  // namespace
