// Saving settings on Windows: the file is replaced whole, and a save the system refuses leaves
// the old file exactly as it was, with no temporary file behind.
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

TEST_F(SettingsSave, AReadOnlyFileKeepsItsBytes) {
    std::string file = fileWith("locked.ini", kOldText);
    std::wstring locked = wideHostPath(path("locked.ini"));
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(setSetting(file.c_str(), "s", "k", "2"), 0);
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readHostFile(path("locked.ini")), kOldText);
    EXPECT_EQ(folderEntries(), Strings{"locked.ini"});
}

}  // namespace
