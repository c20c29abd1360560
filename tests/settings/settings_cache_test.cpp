#include "support/settings/settings_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"

namespace {

using SettingsCache = SettingsTest;

// Reads "[s] v" of file; a file's value tells which version of it the cache holds.
std::string version(const std::string& file) {
    return getSetting(file.c_str(), "s", "v");
}

TEST_F(SettingsCache, AMissDropsSlotZeroEvenWhenItWasUsedLast) {
    std::string a = fileWith("a.ini", "[s]\nv=a1\n");
    std::string b = fileWith("b.ini", "[s]\nv=b1\n");
    std::string c = fileWith("c.ini", "[s]\nv=c1\n");
    EXPECT_EQ(version(a), "a1");
    EXPECT_EQ(version(b), "b1");
    EXPECT_EQ(version(a), "a1");  // a hit, which moves nothing
    EXPECT_EQ(std::string(settingsCache[0].name), a);
    EXPECT_EQ(version(c), "c1");
    EXPECT_EQ(findSettingsSlot(a.c_str()), nullptr);
    EXPECT_EQ(findSettingsSlot(b.c_str()), &settingsCache[0]);
    EXPECT_EQ(findSettingsSlot(c.c_str()), &settingsCache[1]);

    // Changes on disk show only for a file that has to be loaded again.
    writeHostFile(path("a.ini"), "[s]\nv=a2\n");
    writeHostFile(path("b.ini"), "[s]\nv=b2\n");
    writeHostFile(path("c.ini"), "[s]\nv=c2\n");
    EXPECT_EQ(version(c), "c1");
    EXPECT_EQ(version(a), "a2");
    EXPECT_EQ(findSettingsSlot(b.c_str()), nullptr);
    EXPECT_EQ(version(b), "b2");
}

// An empty name marks a free slot; the empty file name, which names no file, never finds one.
TEST_F(SettingsCache, TheEmptyNameFindsNoFreeSlot) {
    EXPECT_EQ(findSettingsSlot(""), nullptr);
    std::string a = fileWith("a.ini", "[s]\nv=a1\n");
    EXPECT_EQ(version(a), "a1");
    EXPECT_EQ(settingsCache[0].name[0], 0);
    EXPECT_EQ(findSettingsSlot(""), nullptr);
}

TEST_F(SettingsCache, AMissingFileStaysEmptyAfterItAppears) {
    std::string missing = name("late.ini");
    EXPECT_EQ(getSetting(missing.c_str(), "s", "v"), noSectionText);
    const SettingsSlot* slot = findSettingsSlot(missing.c_str());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->text, nullptr);
    EXPECT_EQ(slot->size, 0);
    EXPECT_FALSE(slot->unreadable);

    writeHostFile(path("late.ini"), "[s]\nv=1\n");
    EXPECT_EQ(getSetting(missing.c_str(), "s", "v"), noSectionText);
    loadSettingsFile(name("other.ini").c_str());
    loadSettingsFile(name("third.ini").c_str());
    EXPECT_EQ(version(missing), "1");
}

TEST_F(SettingsCache, NamesDifferingInCaseShareOneSlot) {
    std::string lower = fileWith("case.ini", "[s]\nv=1\n");
    std::string upper = name("CASE.INI");
    EXPECT_EQ(version(lower), "1");
    EXPECT_EQ(version(upper), "1");
    EXPECT_EQ(findSettingsSlot(upper.c_str()), &settingsCache[1]);
    EXPECT_EQ(settingsCache[0].name[0], 0);
    EXPECT_EQ(std::string(settingsCache[1].name), lower);
}

TEST_F(SettingsCache, ReleaseFreesAndEmptiesBothSlots) {
    releaseSettingsCache();  // on an empty cache
    for (const SettingsSlot& slot : settingsCache) {
        EXPECT_EQ(slot.text, nullptr);
        EXPECT_EQ(slot.name[0], 0);
    }
    std::string a = fileWith("a.ini", "[s]\nv=a\n");
    std::string b = fileWith("b.ini", "[s]\nv=b\n");
    version(a);
    version(b);
    releaseSettingsCache();
    for (const SettingsSlot& slot : settingsCache) {
        EXPECT_EQ(slot.text, nullptr);
        EXPECT_EQ(slot.size, 0);
        EXPECT_EQ(slot.name[0], 0);
    }
    EXPECT_EQ(findSettingsSlot(a.c_str()), nullptr);
    EXPECT_EQ(version(a), "a");
}

TEST_F(SettingsCache, CompareNamesNoCaseOrdersSignedBytes) {
    EXPECT_EQ(compareNamesNoCase("Abc", "aBC"), 0);
    EXPECT_EQ(compareNamesNoCase("abc", "abd"), -1);
    EXPECT_EQ(compareNamesNoCase("abd", "ABC"), 1);
    EXPECT_EQ(compareNamesNoCase("ab", "abc"), -1);
    EXPECT_EQ(compareNamesNoCase("ab", "ab\xE9"), 1);   // 0xE9 is negative
    EXPECT_EQ(compareNamesNoCase("[", "a"), 1);         // only letters fold: '[' > 'A'
    EXPECT_EQ(compareNamesNoCase("\xC9", "\xE9"), -1);  // no folding beyond ASCII
    EXPECT_EQ(compareNamesNoCase(nullptr, "a"), 1);
    EXPECT_EQ(compareNamesNoCase("a", nullptr), 1);
}

// A name longer than a slot holds is treated as a missing file and never cut into another name.
TEST_F(SettingsCache, OverlongNamesAreNotCached) {
    std::string folders;
    while (path(folders + "s.ini").size() <= 300) folders += std::string(40, 'd') + "/";
    std::filesystem::create_directories(path(folders));
    writeHostFile(path(folders + "s.ini"), "[s]\nv=1\n");
    // A full path in the library's form, which the file layer opens as it stands.
    std::string overlong = ceForm(path(folders + "s.ini"));
    std::string cut = overlong.substr(0, kSettingsNameCapacity - 1);

    EXPECT_EQ(getSetting(overlong.c_str(), "s", "v"), noSectionText);
    EXPECT_EQ(findSettingsSlot(overlong.c_str()), nullptr);
    EXPECT_EQ(findSettingsSlot(cut.c_str()), nullptr);
    EXPECT_EQ(settingsCache[1].name[0], 0);
    EXPECT_EQ(refusalOf(overlong.c_str(), "s", "v", "2"), SettingsFailure::BadArgument);
    EXPECT_EQ(readHostFile(path(folders + "s.ini")), "[s]\nv=1\n");
    // Emptying the file needs no slot.
    clearSettingsFile(overlong.c_str());
    EXPECT_EQ(readHostFile(path(folders + "s.ini")), "");
    EXPECT_EQ(settingsCache[1].name[0], 0);
}

}  // namespace
