// Saving settings on Windows: the file is replaced whole, and a save the system refuses leaves
// the old file exactly as it was, with no temporary file behind; other names of the file see
// the save, and killed saves leave nothing.
#include <gtest/gtest.h>

#include <process.h>

#include <random>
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

DWORD linksOf(const std::string& path) {
    HANDLE file = CreateFileW(wideHostPath(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    if (file != INVALID_HANDLE_VALUE) {
        GetFileInformationByHandle(file, &info);
        CloseHandle(file);
    }
    return info.nNumberOfLinks;
}

TEST_F(SettingsSave, EveryHardLinkSeesTheSavedText) {
    std::string file = fileWith("linked.ini", kOldText);
    ASSERT_TRUE(CreateHardLinkW(wideHostPath(path("other-name.ini")).c_str(),
                                wideHostPath(path("linked.ini")).c_str(), nullptr));
    ASSERT_GT(setSetting(file.c_str(), "s", "k", "2"), 0);
    std::string after = "[s]\r\nk=2\r\n; " + std::string(5000, 'o') + "\r\n";
    EXPECT_EQ(readHostFile(path("other-name.ini")), after);
    EXPECT_EQ(readHostFile(path("linked.ini")), after);
    EXPECT_EQ(linksOf(path("linked.ini")), 2u);
    EXPECT_EQ(folderEntries(), (Strings{"linked.ini", "other-name.ini"}));
}

bool isSymbolicLink(const std::string& path) {
    DWORD attributes = GetFileAttributesW(wideHostPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Under Wine, runs a host command on the host path of path (start /unix does not wait for it),
// then waits until the name is there or gone as wanted. False elsewhere.
bool changeOnHost(const std::string& path, std::vector<const char*> command, bool wantThere) {
    using UnixName = char* (*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return false;
    char* hostPath = unixName(wideHostPath(path).c_str());
    std::vector<const char*> arguments{"start", "/wait", "/unix"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    arguments.push_back(hostPath);
    arguments.push_back(nullptr);
    intptr_t status = _spawnvp(_P_WAIT, "start.exe", arguments.data());
    HeapFree(GetProcessHeap(), 0, hostPath);
    for (int wait = 0; status == 0 && wait < 200; ++wait) {
        bool there = GetFileAttributesW(wideHostPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
        if (there == wantThere) return true;
        Sleep(10);
    }
    return false;
}

// A symbolic link at link to the file target in its folder. Wine 8 answers CreateSymbolicLinkW
// with success and makes nothing, and deletes a host link's target instead of the link: there
// the link is made and removed on the host, and Wine follows it as Windows follows its own.
class SymbolicLink {
  public:
    SymbolicLink(const std::string& link, const std::string& target) : link_(link) {
        made_ = CreateSymbolicLinkW(wideHostPath(link).c_str(), wideHostPath(target).c_str(), 0) &&
                isSymbolicLink(link);
        if (made_) return;
        std::string targetName = target.substr(target.find_last_of("\\/") + 1);
        made_ = onHost_ = changeOnHost(link, {"/bin/ln", "-s", targetName.c_str()}, true);
    }
    ~SymbolicLink() {
        if (onHost_) changeOnHost(link_, {"/bin/rm"}, false);
    }
    bool made() const { return made_; }

  private:
    std::string link_;
    bool made_ = false;
    bool onHost_ = false;
};

TEST_F(SettingsSave, ASaveThroughASymbolicLinkWritesItsTarget) {
    fileWith("target.ini", kOldText);
    SymbolicLink link(path("link.ini"), path("target.ini"));
    if (!link.made()) {
        GTEST_SKIP() << "symbolic links cannot be made here (error " << GetLastError() << ")";
    }
    bool windowsLink = isSymbolicLink(path("link.ini"));
    for (int key = 0; key < 20; ++key) {
        ASSERT_GT(setSettingInt(name("link.ini").c_str(), "keys", std::to_string(key).c_str(), key),
                  0);
    }
    releaseSettingsCache();
    for (int key = 0; key < 20; ++key) {
        EXPECT_EQ(getSettingInt(name("target.ini").c_str(), "keys", std::to_string(key).c_str()),
                  key);
    }
    // Still a link: its target holds the same bytes.
    EXPECT_EQ(isSymbolicLink(path("link.ini")), windowsLink);
    EXPECT_EQ(readHostFile(path("link.ini")), readHostFile(path("target.ini")));
    EXPECT_EQ(folderEntries(), (Strings{"link.ini", "target.ini"}));
}

// A writer killed ten times at random moments of its saves, then one save: nothing stays beside
// the file, and it holds a whole text. With a second name, the saves are rewrites in place.
TEST_F(SettingsSave, KilledSavesLeaveNothingBehind) {
    const std::string probe = executableFolder() + "\\settings_writer_probe.exe";
    const std::string big = "[s]\r\n; " + std::string(2'000'000, 'b') + "\r\n";
    std::mt19937 random(20);
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "single");
        std::string file = linked ? "linked.ini" : "single.ini";
        std::string library = fileWith(file, big);
        if (linked) {
            ASSERT_TRUE(CreateHardLinkW(wideHostPath(path("second-name.ini")).c_str(),
                                        wideHostPath(path(file)).c_str(), nullptr));
        }
        for (int kill = 0; kill < 10; ++kill) {
            intptr_t writer =
                _spawnl(_P_NOWAIT, probe.c_str(), probe.c_str(), library.c_str(), nullptr);
            ASSERT_NE(writer, -1);
            Sleep(std::uniform_int_distribution<DWORD>(20, 400)(random));
            HANDLE process = reinterpret_cast<HANDLE>(writer);
            TerminateProcess(process, 1);
            WaitForSingleObject(process, INFINITE);
            CloseHandle(process);
        }
        releaseSettingsCache();
        ASSERT_GT(setSetting(library.c_str(), "s", "last", "1"), 0);
        std::string text = readHostFile(path(file));
        EXPECT_TRUE(text.starts_with("[s]\r\nlast=1\r\n")) << text.substr(0, 100);
        EXPECT_NE(text.find("; " + std::string(2'000'000, 'b') + "\r\n"), std::string::npos);
        Strings expected =
            linked ? Strings{"linked.ini", "second-name.ini", "single.ini"} : Strings{"single.ini"};
        EXPECT_EQ(folderEntries(), expected);
    }
}

}  // namespace
