// A null pointer passed to a public entry point is answered as for a missing file: nothing is
// opened or written, and the result is the one a missing file gives (none, 0, an empty text).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/files/error_box.h"
#include "support/files/file_access.h"
#include "support/files/pack_directory.h"
#include "support/files/paths.h"
#include "support/files/text.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/quiet_message_boxes.h"

namespace {

using NullArguments = SettingsTest;

TEST_F(NullArguments, AreAnsweredAsForAMissingFile) {
    hideMessageBoxes();
    std::string file = fileWith("present.ini", "[s]\r\nk=1\r\n");
    const char* f = file.c_str();
    char text[kPathCapacity] = "untouched";
    WCHAR wide[4] = {u'x', 0};
    unsigned char* buffer = nullptr;
    PackEntry table[2] = {};
    int count = 0;
    struct Row {
        const char* call;
        std::function<bool()> answersAsMissing;
    } rows[] = {
        {"openFile", [] { return openFile(nullptr, kOpenWrite) == nullptr; }},
        {"readWholeFile name", [&] { return readWholeFile(nullptr, &buffer) == 0 && !buffer; }},
        {"readWholeFile buffer", [&] { return readWholeFile(f, nullptr) == 0; }},
        {"writeWholeFile", [] { return writeWholeFile(nullptr, "x", 1) == 0; }},
        {"resolveInProgramFolder", [] { return resolveInProgramFolder(nullptr) == nullptr; }},
        {"programFolder", [] { return programFolder(kPathCapacity, nullptr) == nullptr; }},
        {"programFolderPathW", [] { return programFolderPathW(nullptr)[0] == 0; }},
        {"directoryPart", [] { return directoryPart("a/b", nullptr) == nullptr; }},
        {"fileNamePart", [] { return fileNamePart("a/b", nullptr), true; }},
        {"folderPart", [] { return folderPart("a/b", nullptr), true; }},
        {"baseNamePart", [] { return baseNamePart("a/b1.c", nullptr), true; }},
        {"widenText source", [&] { return widenText(nullptr, wide), wide[0] == 0; }},
        {"widenText destination", [] { return widenText("x", nullptr), true; }},
        {"narrowText source", [&] { return narrowText(nullptr, text), text[0] == 0; }},
        {"narrowText destination", [&] { return narrowText(wide, nullptr), true; }},
        {"showErrorBox", [] { return showErrorBox(nullptr, nullptr, 0), true; }},
        {"getSetting file", [] { return getSetting(nullptr, "s", "k") == noSectionText; }},
        {"getSetting section", [&] { return getSetting(f, nullptr, "k") == noSectionText; }},
        {"getSetting key", [&] { return getSetting(f, "s", nullptr) == noKeyText; }},
        {"getSettingInt", [] { return getSettingInt(nullptr, nullptr, nullptr) == 0; }},
        {"setSetting", [] { return setSetting(nullptr, "s", "k", "v") == 0; }},
        {"listSettingSections", [&] { return listSettingSections(f, nullptr, 8), true; }},
        {"saveSettingsFile", [] { return saveSettingsFile(nullptr) == 0; }},
        {"clearSettingsFile", [] { return clearSettingsFile(nullptr), true; }},
        {"discardSettingsFile", [] { return discardSettingsFile(nullptr) != 0; }},
        {"spliceSettingsText", [] { return !spliceSettingsText(nullptr, 0, "x", 1, nullptr, 0); }},
        {"findPackEntry", [] { return findPackEntry(nullptr, 3, "a") == nullptr; }},
        {"appendPackEntry", [&] { return appendPackEntry(table, nullptr, 2, "a") == nullptr; }},
        {"removePackEntry", [&] { return removePackEntry(table, nullptr, "a"), count == 0; }},
        {"clearPackEntry", [] { return clearPackEntry(nullptr), true; }},
        {"openPack", [] { return openPack(nullptr), packSlotCount == 0; }},
    };
    for (const Row& row : rows) EXPECT_TRUE(row.answersAsMissing()) << row.call;
    EXPECT_EQ(readHostFile(path("present.ini")), "[s]\r\nk=1\r\n");
}

}  // namespace
