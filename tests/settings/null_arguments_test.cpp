// A null pointer passed to a public entry point is answered as for a missing file: nothing is
// opened, read or written, and the result is the one a missing file gives (none, 0, an empty
// text). Missing pixels are an empty picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/files/error_box.h"
#include "support/files/error_log.h"
#include "support/files/file_access.h"
#include "support/files/pack_directory.h"
#include "support/files/paths.h"
#include "support/files/text.h"
#include "support/image/pixel_transfer.h"
#include "support/image/tga_image.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/quiet_message_boxes.h"

namespace {

using NullArguments = SettingsTest;

// Each row calls one entry point with a null argument, or a negative count for writeWholeFile, and
// checks the missing-file answer; rows for calls with no result only need the call to return.
TEST_F(NullArguments, AreAnsweredAsForAMissingFile) {
    // Message boxes are hidden first, since showErrorBox is among the calls.
    hideMessageBoxes();
    // A real file, so rows that pass null for another argument cannot pass just because the file
    // is absent; the last check confirms that none of them changed it.
    std::string file = fileWith("present.ini", "[s]\r\nk=1\r\n");
    const char* f = file.c_str();
    // Filled beforehand so narrowText with a null source is seen to write an empty string.
    char text[kPathCapacity] = "untouched";
    // Holds "x": widenText with a null source must overwrite it with an empty string, and
    // narrowText gets a real source.
    WCHAR wide[4] = {u'x', 0};
    unsigned char* buffer = nullptr;
    // table and count let appendPackEntry and removePackEntry get null for one argument at a time;
    // count must stay 0.
    PackEntry table[2] = {};
    int count = 0;
    // Called through a pointer, which carries no format check to refuse a null format.
    int (*const print)(const char*, ...) = logPrintf;
    // A zeroed slot and cursor give the slot parsers real pointers where only the other argument
    // is null.
    const SettingsSlot slot = {};
    int cursor = 0;
    // Both source and check: transfers with a null argument must leave bytes 1 and 4 as they were.
    unsigned char pixels[4] = {1, 2, 3, 4};
    // A 2 x 1 picture, 24 bits per pixel, whose rows are copied to nowhere.
    const unsigned char tgaBytes[24] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0};
    std::string tgaFile = fileWith("picture.tga", std::string(tgaBytes, tgaBytes + 24));
    TgaImage picture;
    // Loaded before the rows, so copyRows and copyChannelInto meet a null destination on a loaded
    // picture rather than an empty one.
    ASSERT_EQ(picture.loadFile(tgaFile.c_str()), kImageDone);
    struct Row {
        const char* call;
        std::function<bool()> answersAsMissing;
    } rows[] = {
        {"openFile", [] { return openFile(nullptr, kOpenWrite) == nullptr; }},
        {"readWholeFile name", [&] { return readWholeFile(nullptr, &buffer) == 0 && !buffer; }},
        {"readWholeFile buffer", [&] { return readWholeFile(f, nullptr) == 0; }},
        {"writeWholeFile", [] { return writeWholeFile(nullptr, "x", 1) == 0; }},
        {"writeWholeFile buffer", [&] { return writeWholeFile(f, nullptr, 3) == 0; }},
        {"writeWholeFile count", [&] { return writeWholeFile(f, "x", -1) == 0; }},
        {"fileSize", [] { return fileSize(nullptr) == 0; }},
        {"readFromFile", [&] { return readFromFile(nullptr, pixels, 4) == 0; }},
        {"logPrintf", [&] { return print(nullptr) == 0; }},
        {"resolveInProgramFolder", [] { return resolveInProgramFolder(nullptr) == nullptr; }},
        {"programFolder", [] { return programFolder(kPathCapacity, nullptr) == nullptr; }},
        {"programFolderPathW", [] { return programFolderPathW(nullptr)[0] == 0; }},
        {"namesMatchIgnoringDigits", [] { return namesMatchIgnoringDigits(nullptr, "a") == 0; }},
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
        {"findSettingsSlot", [] { return findSettingsSlot(nullptr) == nullptr; }},
        {"skipCharSet slot",
         [&] { return skipCharSet(nullptr, &cursor, ' ', ' ', ' ', ' ') == 0; }},
        {"skipCharSet cursor", [&] { return skipCharSet(&slot, nullptr, ' ', ' ', ' ', ' ') < 0; }},
        {"matchNameNoCase", [&] { return matchNameNoCase(&slot, nullptr, nullptr) == 0; }},
        {"findSectionBody", [] { return findSectionBody(nullptr, "s") < 0; }},
        {"findKeyValue", [] { return findKeyValue(nullptr, 0, "k") < 0; }},
        {"copyValueLine", [&] { return copyValueLine(&slot, &cursor, nullptr, 8), true; }},
        {"skipToNextLine", [] { return skipToNextLine(nullptr, 0) == 0; }},
        {"findPackEntry", [] { return findPackEntry(nullptr, 3, "a") == nullptr; }},
        {"appendPackEntry", [&] { return appendPackEntry(table, nullptr, 2, "a") == nullptr; }},
        {"appendPackEntry table",
         [&] { return appendPackEntry(nullptr, &count, 2, "a") == nullptr && count == 0; }},
        {"removePackEntry", [&] { return removePackEntry(table, nullptr, "a"), count == 0; }},
        {"clearPackEntry", [] { return clearPackEntry(nullptr), true; }},
        {"openPack", [] { return openPack(nullptr), packSlotCount == 0; }},
        {"closePack", [] { return closePack(nullptr), packSlotCount == 0; }},
        {"releasePackData", [] { return releasePackData(nullptr) == 0; }},
        {"transferChannel destination",
         [&] {
             // Comma operator: the call's result is dropped, and the row passes as long as the
             // call returns.
             return transferChannel(nullptr, 1, 2, 8, 0, 2, 2, pixels, 1, 2, 8, 0, 2, 2), true;
         }},
        {"transferChannel source",
         [&] {
             transferChannel(pixels, 1, 2, 8, 0, 2, 2, nullptr, 1, 2, 8, 0, 2, 2);
             return pixels[0] == 1 && pixels[3] == 4;
         }},
        {"transferPaletted palette",
         [&] {
             unsigned char out[4] = {9, 9, 9, 9};
             // out is filled with 9 first; with a null palette none of its bytes may change.
             transferPaletted(out, 1, 4, 8, 0, 0, 0, 0, 0, 4, 1, pixels, nullptr, 4, 4, 1);
             return out[0] == 9 && out[3] == 9;
         }},
        {"ditherReduce", [] { return ditherReduce(nullptr, 3, 6, 2, 2, 4, 4, 4), true; }},
        {"createImageForFile", [] { return createImageForFile(nullptr) == nullptr; }},
        {"TgaImage::copyRows", [&] { return picture.copyRows(nullptr, 0, 6) == kImageDone; }},
        {"TgaImage::copyChannelInto",
         [&] { return picture.copyChannelInto(nullptr, 0, 1, 2, 8, 0, 2, 1) == kImageDone; }},
    };
    // The call's name goes into the failure message, so a failing row is named.
    for (const Row& row : rows) EXPECT_TRUE(row.answersAsMissing()) << row.call;
    // The file must read back exactly, CR LF included, so no row wrote to it.
    EXPECT_EQ(readHostFile(path("present.ini")), "[s]\r\nk=1\r\n");
}

}  // namespace
