// Saving settings on Windows: the file is replaced whole by ReplaceFileW, a file another program
// holds open keeps its bytes, and a save killed inside the swap gets the old text back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using SettingsSave = SettingsTest;

const std::string kOldText = "[s]\r\nk=1\r\n; " + std::string(5000, 'o') + "\r\n";

std::wstring wideHostPath(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

TEST_F(SettingsSave, ReplacesTheFileWhole) {
    std::string file = fileWith("whole.ini", kOldText);
    ASSERT_GT(setSetting(file.c_str(), "s", "k", "2"), 0);
    EXPECT_EQ(readHostFile(path("whole.ini")),
              "[s]\r\nk=2\r\n; " + std::string(5000, 'o') + "\r\n");
    EXPECT_EQ(folderEntries(), Strings{"whole.ini"});
}

// Another program holds the file open without sharing it for writing or deleting: neither
// ReplaceFileW nor a rename may take its place.
TEST_F(SettingsSave, AFileHeldOpenKeepsItsBytes) {
    std::string file = fileWith("held.ini", kOldText);
    HANDLE held = CreateFileW(wideHostPath(path("held.ini")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(setSetting(file.c_str(), "s", "k", "2"), 0);
    CloseHandle(held);
    EXPECT_EQ(readHostFile(path("held.ini")), kOldText);
    EXPECT_EQ(folderEntries(), Strings{"held.ini"});
}

// A save killed inside ReplaceFileW, after the old file took its backup name and before the new
// one took the file's: the next save puts the old text back, as that save was never
// acknowledged, and builds on it.
TEST_F(SettingsSave, ASaveKilledMidSwapGetsTheOldTextBack) {
    std::string file = fileWith("swapped.ini", kOldText);
    releaseSettingsCache();
    ASSERT_TRUE(MoveFileW(wideHostPath(path("swapped.ini")).c_str(),
                          wideHostPath(path("swapped.ini.old1234-5678")).c_str()));
    writeHostFile(path("swapped.ini.new1234-5678"), "[s]\r\nk=never acknowledged\r\n");
    ASSERT_GT(setSetting(file.c_str(), "s", "k", "2"), 0);
    EXPECT_EQ(readHostFile(path("swapped.ini")),
              "[s]\r\nk=2\r\n; " + std::string(5000, 'o') + "\r\n");
    EXPECT_EQ(folderEntries(), Strings{"swapped.ini"});
}

}  // namespace
