// Saves that other names of the file, crashes and what others leave beside the file cannot turn
// against their own data: a backup goes back only into its own file, a reader after a cut
// rewrite reads the whole text, and junk at a side name is neither followed nor in the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/owner_rights.h"
#include "tests/support/programs.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class SettingsSaveGuard : public SettingsTest {
  protected:
    // A hundred keys of one section, key0 to key99.
    static std::string hundredKeys() {
        std::string text = "[s]\r\n";
        for (int i = 0; i < 100; ++i) text += "key" + std::to_string(i) + "=1234567890\r\n";
        return text;
    }

    // Makes file with two names and kills a save through the first half-way through its
    // rewrite in place: the file is cut, its old text lies at the side name. Returns the
    // library name of the first.
    std::string cutRewrite(const std::string& file, const std::string& otherName,
                           const std::string& before) {
        std::string name = fileWith(file, before);
        EXPECT_EQ(link(path(file).c_str(), path(otherName).c_str()), 0);
        EXPECT_EQ(
            setSettingWithFileLimit(name, before.size() + 500, "s", "long", std::string(1000, 'v')),
            128 + SIGXFSZ);
        EXPECT_NE(readHostFile(path(file)), before);
        EXPECT_TRUE(hostFileExists(path(file + ".rewriting")));
        return name;
    }
};

TEST_F(SettingsSaveGuard, AReaderAfterACutRewriteReadsTheWholeText) {
    const std::string before = hundredKeys();
    std::string file = cutRewrite("linked.ini", "other-name.ini", before);
    releaseSettingsCache();
    EXPECT_STREQ(getSetting(file.c_str(), "s", "key99"), "1234567890");
    EXPECT_EQ(readHostFile(path("linked.ini")), before);
    EXPECT_EQ(readHostFile(path("other-name.ini")), before);
    EXPECT_EQ(folderEntries(), (Strings{"linked.ini", "other-name.ini"}));
}

// After the crash the file was made anew: a backup of its earlier state must not roll it back.
TEST_F(SettingsSaveGuard, ABackupOlderThanTheFileIsNotPutBack) {
    const std::string newer = "[s]\r\nnewer=1\r\n";
    struct Case {
        const char* what;
        void (*makeNewer)(const std::string& file, const std::string& backup,
                          const std::string& text);
    };
    const Case cases[] = {
        {"written in place later",
         [](const std::string& file, const std::string& backup, const std::string& text) {
             writeHostFile(file, text);
             // The backup was made an hour before that change.
             struct timespec anHourAgo[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, backup.c_str(), anHourAgo, 0), 0);
         }},
        {"replaced by a new file",
         [](const std::string& file, const std::string&, const std::string& text) {
             writeHostFile(file + ".editor", text);
             ASSERT_EQ(std::rename((file + ".editor").c_str(), file.c_str()), 0);
         }},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = numberedFile("file", row);
        std::string other = numberedFile("other", row++);
        std::string name = cutRewrite(file, other, hundredKeys());
        c.makeNewer(path(file), path(file + ".rewriting"), newer);
        releaseSettingsCache();
        ASSERT_GT(setSetting(name.c_str(), "s", "k", "v"), 0);
        EXPECT_EQ(readHostFile(path(file)), "[s]\r\nk=v\r\nnewer=1\r\n");
        EXPECT_FALSE(hostFileExists(path(file + ".rewriting")));
    }
}

TEST_F(SettingsSaveGuard, AnotherUsersBackupInASharedFolderIsNeverPutBack) {
    if (const std::string why = givingFilesAwayMissing(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(chmod(folder().c_str(), 01777), 0);
    const std::string before = hundredKeys();
    std::string file = cutRewrite("victim.ini", "other-name.ini", before);
    // The planted copy has a true header, and planted text of the right size after it.
    std::string backup = readHostFile(path("victim.ini.rewriting"));
    std::string header = backup.substr(0, backup.find('\n') + 1);
    std::string planted = "[s]\r\nplanted=1\r\n;";
    planted += std::string(before.size() - planted.size(), 'x');
    std::string foreign = header + planted;
    writeHostFile(path("victim.ini.rewriting"), foreign);
    ASSERT_EQ(chown(path("victim.ini.rewriting").c_str(), 4321, 4321), 0);

    releaseSettingsCache();
    ASSERT_GT(setSetting(file.c_str(), "s", "mine", "1"), 0);
    ASSERT_GT(setSetting(file.c_str(), "s", "mine2", "2"), 0);
    std::string text = readHostFile(path("victim.ini"));
    EXPECT_EQ(text.find("planted"), std::string::npos);
    releaseSettingsCache();
    EXPECT_STREQ(getSetting(file.c_str(), "s", "mine"), "1");
    EXPECT_STREQ(getSetting(file.c_str(), "s", "mine2"), "2");
    // Neither taken nor removed.
    EXPECT_EQ(readHostFile(path("victim.ini.rewriting")), foreign);
    EXPECT_EQ(folderEntries(), (Strings{"other-name.ini", "victim.ini", "victim.ini.rewriting"}));
}

// Names too long to take a suffix whole: their side names must still differ.
TEST_F(SettingsSaveGuard, TwoLongNamesAlikeInTheirStartKeepTheirOwnBackups) {
    // 250 characters each, the first 245 alike.
    const std::string start(245, 'n');
    const std::string first = start + "a.ini";
    const std::string second = start + "b.ini";
    const std::string firstText = hundredKeys();
    const std::string secondText = "[s]\r\nsecond=1\r\n";
    writeHostFile(path(first), firstText);
    writeHostFile(path(second), secondText);
    ASSERT_EQ(link(path(first).c_str(), path("first-link").c_str()), 0);
    ASSERT_EQ(link(path(second).c_str(), path("second-link").c_str()), 0);
    // The library reaches the long names through short symbolic links.
    fs::create_symlink(first, path("first.ini"));
    fs::create_symlink(second, path("second.ini"));
    ASSERT_EQ(setSettingWithFileLimit(name("first.ini"), firstText.size() + 500, "s", "long",
                                      std::string(1000, 'v')),
              128 + SIGXFSZ);

    releaseSettingsCache();
    ASSERT_GT(setSetting(name("second.ini").c_str(), "s", "k", "v"), 0);
    EXPECT_EQ(readHostFile(path(second)), "[s]\r\nk=v\r\nsecond=1\r\n");
    ASSERT_GT(setSetting(name("first.ini").c_str(), "s", "k", "v"), 0);
    EXPECT_EQ(readHostFile(path(first)), "[s]\r\nk=v\r\n" + firstText.substr(5));
    EXPECT_EQ(folderEntries().size(), 6u);
}

// What other programs, or a killed save, left at the names a save uses beside its file.
TEST_F(SettingsSaveGuard, ThingsAtTheSideNamesNeitherStopNorMisleadASave) {
    writeHostFile(path("victim"), "victim");
    struct Kind {
        const char* what;
        void (*make)(const std::string& path, const std::string& victim);
        bool cleared;  // a leftover of this user's own killed save
    };
    const Kind kinds[] = {
        {"FIFO", [](const std::string& at, const std::string&) { mkfifo(at.c_str(), 0600); },
         false},
        {"folder", [](const std::string& at, const std::string&) { fs::create_directory(at); },
         false},
        {"link",
         [](const std::string& at, const std::string& victim) { fs::create_symlink(victim, at); },
         false},
        {"leftover", [](const std::string& at, const std::string&) { writeHostFile(at, "left"); },
         true},
    };
    const char* suffixes[] = {".saving", ".rewriting", ".lock"};
    int row = 0;
    for (const char* suffix : suffixes) {
        for (const Kind& kind : kinds) {
            // Rewrites in place need a second name; the others replace the file.
            for (bool linked : {false, true}) {
                SCOPED_TRACE(std::string(kind.what) + " at " + suffix +
                             (linked ? " of a linked file" : ""));
                std::string file = numberedFile("f", row++);
                std::string name = fileWith(file, "[s]\r\nk=1\r\n");
                if (linked) {
                    ASSERT_EQ(link(path(file).c_str(), path(file + ".2").c_str()), 0);
                }
                std::string side = path(file + suffix);
                kind.make(side, path("victim"));
                releaseSettingsCache();
                ASSERT_GT(setSetting(name.c_str(), "s", "k", "2"), 0);
                EXPECT_EQ(readHostFile(path(file)), "[s]\r\nk=2\r\n");
                struct stat info;
                bool cleared = lstat(side.c_str(), &info) != 0;
                EXPECT_EQ(cleared, kind.cleared && std::string(suffix) != ".lock");
                EXPECT_EQ(readHostFile(path("victim")), "victim");
            }
        }
    }
}

}  // namespace
