// Saving settings on Windows: the file is replaced whole by ReplaceFileW, a file another program
// holds open keeps its bytes, a save killed inside the swap gets the old text back, and a
// rewrite in place cut short gets it back only while no one changed the file since.
#include <gtest/gtest.h>

#include <aclapi.h>

#include <cstdio>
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

// Files at the names a killed swap leaves that no save of this user left, beside a missing
// file: neither goes in place of the file nor is removed.
class ForeignSwapLeftovers : public SettingsSave {
  protected:
    const Strings planted = {"foreign.ini.new1234-5678", "foreign.ini.old1234-5678"};

    std::string plantBesideMissingFile() {
        std::string file = fileWith("foreign.ini", kOldText);
        releaseSettingsCache();
        EXPECT_TRUE(DeleteFileW(wideHostPath(path("foreign.ini")).c_str()));
        for (const std::string& name : planted) writeHostFile(path(name), "[s]\r\nk=planted\r\n");
        return file;
    }

    void expectLeftoversKept(const std::string& file, const Strings& others) {
        EXPECT_STREQ(getSetting(file.c_str(), "s", "k"), "");
        ASSERT_GT(setSetting(file.c_str(), "s", "k", "2"), 0);
        EXPECT_EQ(readHostFile(path("foreign.ini")), "[s]\r\nk=2\r\n");
        Strings entries = {"foreign.ini", planted[0], planted[1]};
        entries.insert(entries.end(), others.begin(), others.end());
        EXPECT_EQ(folderEntries(), entries);
    }
};

// A file with a second name is no save's leftover.
TEST_F(ForeignSwapLeftovers, WithASecondNameStay) {
    std::string file = plantBesideMissingFile();
    for (const std::string& name : planted) {
        ASSERT_TRUE(CreateHardLinkW(wideHostPath(path("z-" + name)).c_str(),
                                    wideHostPath(path(name)).c_str(), nullptr));
    }
    expectLeftoversKept(file, {"z-" + planted[0], "z-" + planted[1]});
}

// Another user's files (owned here by the world's SID, where the file system keeps owners).
TEST_F(ForeignSwapLeftovers, OfAnotherUserStay) {
    std::string file = plantBesideMissingFile();
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    bool given = true;
    for (const std::string& name : planted) {
        std::wstring wide = wideHostPath(path(name));
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        given =
            given &&
            SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, everyone,
                                  nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                  nullptr, nullptr, nullptr, &descriptor) == ERROR_SUCCESS &&
            EqualSid(owner, everyone);
        LocalFree(descriptor);
    }
    FreeSid(everyone);
    // Wine keeps no owner of a file.
    if (!given) GTEST_SKIP() << "a file cannot be given to another owner here";
    expectLeftoversKept(file, {});
}

// Folders at every name that earlier versions' rewrites in place used: a file with a second
// name, which is rewritten in place, still saves.
TEST_F(SettingsSave, FoldersAtTheEarlierBackupNamesDoNotStopARewrite) {
    std::string file = fileWith("linked.ini", kOldText);
    ASSERT_TRUE(CreateHardLinkW(wideHostPath(path("second.ini")).c_str(),
                                wideHostPath(path("linked.ini")).c_str(), nullptr));
    const Strings folders = {"linked.ini.rewriting", "linked.ini.rewriting-1",
                             "linked.ini.rewriting-2"};
    for (const std::string& folder : folders) {
        ASSERT_TRUE(CreateDirectoryW(wideHostPath(path(folder)).c_str(), nullptr));
    }
    ASSERT_GT(setSetting(file.c_str(), "s", "k", "2"), 0);
    const std::string saved = "[s]\r\nk=2\r\n; " + std::string(5000, 'o') + "\r\n";
    EXPECT_EQ(readHostFile(path("linked.ini")), saved);
    EXPECT_EQ(readHostFile(path("second.ini")), saved);
    EXPECT_EQ(folderEntries(),
              (Strings{"linked.ini", "linked.ini.rewriting", "linked.ini.rewriting-1",
                       "linked.ini.rewriting-2", "second.ini"}));
}

// What a rewrite killed half-way leaves: its backup, old text then new, and the file with new
// text over the old. The old text goes back; a file that another program changed after the
// crash keeps the change.
TEST_F(SettingsSave, OnlyWhatTheCutRewriteLeftGoesBack) {
    const std::string newText = "[s]\r\nk=never acknowledged\r\n";
    struct Case {
        const char* what;
        std::string now;
        std::string saved;
    };
    const Case cases[] = {
        {"cut", newText + kOldText.substr(newText.size()),
         "[s]\r\nk=2\r\n; " + std::string(5000, 'o') + "\r\n"},
        {"changed later", "[s]\r\nk=1\r\nedited=1\r\n", "[s]\r\nk=2\r\nedited=1\r\n"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = numberedFile("cut", row++);
        std::string name = fileWith(file, c.now);
        HANDLE opened = CreateFileW(wideHostPath(path(file)).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(opened, INVALID_HANDLE_VALUE);
        BY_HANDLE_FILE_INFORMATION info;
        ASSERT_TRUE(GetFileInformationByHandle(opened, &info));
        CloseHandle(opened);
        char header[200];
        std::snprintf(
            header, sizeof header,
            "pocketlaunch-rewrite 2 device=%lx index=%llx born=0 old=%zu new=%zu\n",
            static_cast<unsigned long>(info.dwVolumeSerialNumber),
            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            kOldText.size(), newText.size());
        writeHostFile(path(file + ".rewriting-0123456789ab"), header + kOldText + newText);
        releaseSettingsCache();
        ASSERT_GT(setSetting(name.c_str(), "s", "k", "2"), 0);
        EXPECT_EQ(readHostFile(path(file)), c.saved);
        EXPECT_FALSE(hostFileExists(path(file + ".rewriting-0123456789ab")));
    }
}

}  // namespace
