// Saves that other names of the file, crashes and what others leave beside the file cannot turn
// against their own data: a backup goes back only into its own file, a reader after a cut
// rewrite reads the whole text, and junk at a side name is neither followed nor in the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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
    // rewrite in place, a long value longer: the file holds the new text, its old one lies
    // beside it. Returns the library name of the first, or empty where saves cannot be stopped
    // so.
    std::string cutRewrite(const std::string& file, const std::string& otherName,
                           const std::string& before) {
        std::string name = fileWith(file, before);
        EXPECT_EQ(link(path(file).c_str(), path(otherName).c_str()), 0);
        int cut = setSettingCutShort(name, "s", "long", std::string(1000, 'v'));
        if (cut == kCuttingUnavailable) return std::string();
        EXPECT_EQ(cut, 128 + SIGSYS);
        EXPECT_NE(readHostFile(path(file)), before);
        EXPECT_EQ(backupsOf(file).size(), 1u);
        return name;
    }

    // The backups beside file.
    Strings backupsOf(const std::string& file) const {
        return folderEntriesStartingWith(file + ".rewriting");
    }
};

constexpr const char* kNoCutting = "no seccomp filter here to stop a save";

TEST_F(SettingsSaveGuard, AReaderAfterACutRewriteReadsTheWholeText) {
    const std::string before = hundredKeys();
    std::string file = cutRewrite("linked.ini", "other-name.ini", before);
    if (file.empty()) GTEST_SKIP() << kNoCutting;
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
        void (*makeNewer)(const std::string& file, const std::string& text);
    };
    const Case cases[] = {
        {"written in place later",
         [](const std::string& file, const std::string& text) { writeHostFile(file, text); }},
        {"replaced by a new file",
         [](const std::string& file, const std::string& text) {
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
        if (name.empty()) GTEST_SKIP() << kNoCutting;
        c.makeNewer(path(file), newer);
        releaseSettingsCache();
        ASSERT_GT(setSetting(name.c_str(), "s", "k", "v"), 0);
        EXPECT_EQ(readHostFile(path(file)), "[s]\r\nk=v\r\nnewer=1\r\n");
        EXPECT_TRUE(backupsOf(file).empty());
    }
}

TEST_F(SettingsSaveGuard, AnotherUsersBackupInASharedFolderIsNeverPutBack) {
    if (const std::string why = givingFilesAwayMissing(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(chmod(folder().c_str(), 01777), 0);
    const std::string before = hundredKeys();
    std::string file = cutRewrite("victim.ini", "other-name.ini", before);
    if (file.empty()) GTEST_SKIP() << kNoCutting;
    // The planted copy has a true header, and planted text of the right size after it.
    const std::string backupName = backupsOf("victim.ini").at(0);
    std::string backup = readHostFile(path(backupName));
    std::string header = backup.substr(0, backup.find('\n') + 1);
    std::string planted = "[s]\r\nplanted=1\r\n;";
    planted += std::string(backup.size() - header.size() - planted.size(), 'x');
    std::string foreign = header + planted;
    writeHostFile(path(backupName), foreign);
    ASSERT_EQ(chown(path(backupName).c_str(), 4321, 4321), 0);

    releaseSettingsCache();
    ASSERT_GT(setSetting(file.c_str(), "s", "mine", "1"), 0);
    ASSERT_GT(setSetting(file.c_str(), "s", "mine2", "2"), 0);
    std::string text = readHostFile(path("victim.ini"));
    EXPECT_EQ(text.find("planted"), std::string::npos);
    releaseSettingsCache();
    EXPECT_STREQ(getSetting(file.c_str(), "s", "mine"), "1");
    EXPECT_STREQ(getSetting(file.c_str(), "s", "mine2"), "2");
    // Neither taken nor removed.
    EXPECT_EQ(readHostFile(path(backupName)), foreign);
    EXPECT_EQ(folderEntries(), (Strings{"other-name.ini", "victim.ini", backupName}));
}

// What a save killed in its rewrite left goes back, however far it got; what another program
// wrote after the crash, a moment later, stays.
TEST_F(SettingsSaveGuard, OnlyWhatTheCutRewriteLeftGoesBack) {
    const std::string before = hundredKeys();
    struct Case {
        const char* what;
        // The file's text made from what the cut save left, and the text before it.
        std::string (*after)(const std::string& left, const std::string& before);
        bool putBack;
    };
    const Case cases[] = {
        {"the new text not yet cut to its length",
         [](const std::string& left, const std::string&) { return left; }, true},
        {"half the new text written",
         [](const std::string& left, const std::string& before) {
             return left.substr(0, 600) + before.substr(600);
         },
         true},
        {"no new byte written yet",
         [](const std::string&, const std::string& before) { return before; }, true},
        {"rewritten by another program",
         [](const std::string&, const std::string&) { return std::string("[s]\r\nedited=1\r\n"); },
         false},
        {"a value changed by another program",
         [](const std::string& left, const std::string&) {
             std::string text = left;
             std::size_t at = text.find("key50=1234567890");
             return text.replace(at, 16, "key50=0987654321");
         },
         false},
        {"a line added by another program",
         [](const std::string& left, const std::string&) { return left + "added=1\r\n"; }, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = numberedFile("file", row);
        std::string name = fileWith(file, before);
        ASSERT_EQ(link(path(file).c_str(), path(numberedFile("other", row++)).c_str()), 0);
        // The new text is shorter: the cut save leaves the end of the old one after it.
        int cut = setSettingCutShort(name, "s", "key0", "1");
        if (cut == kCuttingUnavailable) GTEST_SKIP() << kNoCutting;
        ASSERT_EQ(cut, 128 + SIGSYS);
        std::string left = readHostFile(path(file));
        ASSERT_TRUE(left.starts_with("[s]\r\nkey0=1\r\nkey1=")) << left;
        ASSERT_EQ(left.size(), before.size());
        // Written in place, as an editor that keeps the file's links does.
        std::string now = c.after(left, before);
        writeHostFile(path(file), now);

        releaseSettingsCache();
        ASSERT_GT(setSetting(name.c_str(), "s", "k", "v"), 0);
        std::string kept = c.putBack ? before : now;
        EXPECT_EQ(readHostFile(path(file)), "[s]\r\nk=v\r\n" + kept.substr(5));
        EXPECT_TRUE(backupsOf(file).empty());
    }
}

// A crash before an upgrade left an earlier version's backup, the old text only, at its slot:
// it still goes back.
TEST_F(SettingsSaveGuard, AnEarlierVersionsBackupStillGoesBack) {
    const std::string before = hundredKeys();
    std::string file = fileWith("cut.ini", before);
    writeHostFile(path("cut.ini"), "[s]\r\nkey0=cut sh");
    struct stat info;
    ASSERT_EQ(stat(path("cut.ini").c_str(), &info), 0);
    char header[256];
    std::snprintf(header, sizeof header,
                  "pocketlaunch-rewrite 1 device=%llx index=%llx size=%zu modified=1 changed=1 "
                  "born=0\n",
                  (static_cast<unsigned long long>(major(info.st_dev)) << 32) | minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino), before.size());
    writeHostFile(path("cut.ini.rewriting-1"), header + before);

    releaseSettingsCache();
    ASSERT_GT(setSetting(file.c_str(), "s", "k", "v"), 0);
    EXPECT_EQ(readHostFile(path("cut.ini")), "[s]\r\nk=v\r\n" + before.substr(5));
    EXPECT_EQ(folderEntries(), Strings{"cut.ini"});
}

// A file that cannot be written keeps its backup beside it until it can be.
TEST_F(SettingsSaveGuard, ABackupStaysUntilTheFileCanBeWrittenAgain) {
    const std::string before = hundredKeys();
    std::string file = cutRewrite("cut.ini", "other-name.ini", before);
    if (file.empty()) GTEST_SKIP() << kNoCutting;
    const std::string left = readHostFile(path("cut.ini"));
    ASSERT_EQ(chmod(path("cut.ini").c_str(), 0444), 0);
    {
        OwnerRightsOnly rights;
        if (const std::string why = refusalMissing(Access::Write, path("cut.ini")); !why.empty()) {
            GTEST_SKIP() << why;
        }
        releaseSettingsCache();
        getSetting(file.c_str(), "s", "key0");
        EXPECT_NE(refusalOf(file.c_str(), "s", "k", "v"), SettingsFailure::None);
    }
    EXPECT_EQ(readHostFile(path("cut.ini")), left);
    EXPECT_EQ(backupsOf("cut.ini").size(), 1u);

    ASSERT_EQ(chmod(path("cut.ini").c_str(), 0644), 0);
    releaseSettingsCache();
    EXPECT_STREQ(getSetting(file.c_str(), "s", "key99"), "1234567890");
    EXPECT_EQ(readHostFile(path("cut.ini")), before);
    EXPECT_EQ(folderEntries(), (Strings{"cut.ini", "other-name.ini"}));
}

// A backup is never larger than a settings file can be: a larger one of this user's, at an
// earlier version's name or a new one, is not read, and it cannot roll the file back.
TEST_F(SettingsSaveGuard, AHugeBackupIsNotRead) {
    constexpr off_t kHuge = 2LL << 30;
    const std::string before = hundredKeys();
    std::string file = cutRewrite("cut.ini", "other-name.ini", before);
    if (file.empty()) GTEST_SKIP() << kNoCutting;
    const std::string left = readHostFile(path("cut.ini"));
    // A true backup grown, sparse, and a file with no header at all.
    const std::string grown = path(backupsOf("cut.ini").at(0));
    ASSERT_EQ(truncate(grown.c_str(), kHuge), 0);
    const std::string junk = path("cut.ini.rewriting");
    writeHostFile(junk, "x");
    ASSERT_EQ(truncate(junk.c_str(), kHuge), 0);

    pid_t child = startChild([&file] {
        releaseSettingsCache();
        return setSetting(file.c_str(), "s", "k", "v") > 0 ? 0 : 1;
    });
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Reading either would have taken 2 GiB (ru_maxrss is in KiB).
    EXPECT_LT(usage.ru_maxrss, 256 * 1024);
    EXPECT_EQ(readHostFile(path("cut.ini")), "[s]\r\nk=v\r\n" + left.substr(5));
    EXPECT_EQ(folderEntries(), (Strings{"cut.ini", "other-name.ini"}));
}

// Another user's symbolic link leads this user's save to one of its files: the save goes
// through, but what this user left beside that file is not for it to clear.
TEST_F(SettingsSaveGuard, NoCleanUpThroughAnotherUsersLink) {
    if (const std::string why = givingFilesAwayMissing(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(chmod(folder().c_str(), 01777), 0);
    const uid_t user = unprivilegedUser();
    struct Case {
        const char* link;
        uid_t linkOwner;
        bool cleared;
    };
    const Case cases[] = {{"theirs.ini", 4321, false}, {"own.ini", user, true}};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        std::string target = numberedFile("target", row++);
        std::string leftover = target + ".saving-0123456789ab";
        writeHostFile(path(target), "[s]\r\nk=1\r\n");
        writeHostFile(path(leftover), "left");
        fs::create_symlink(target, path(c.link));
        for (const std::string& owned : {target, leftover}) {
            ASSERT_EQ(chown(path(owned).c_str(), user, user), 0);
        }
        ASSERT_EQ(lchown(path(c.link).c_str(), c.linkOwner, c.linkOwner), 0);
        std::string linked = name(c.link);
        pid_t child = startChild([&linked, user] {
            if (setgid(user) != 0 || setuid(user) != 0) return 2;
            releaseSettingsCache();
            return setSetting(linked.c_str(), "s", "k", "2") > 0 ? 0 : 1;
        });
        ASSERT_EQ(waitForExit(child), 0);
        EXPECT_EQ(readHostFile(path(target)), "[s]\r\nk=2\r\n");
        EXPECT_EQ(!hostFileExists(path(leftover)), c.cleared);
    }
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
    int cut = setSettingCutShort(name("first.ini"), "s", "long", std::string(1000, 'v'));
    if (cut == kCuttingUnavailable) GTEST_SKIP() << kNoCutting;
    ASSERT_EQ(cut, 128 + SIGSYS);

    releaseSettingsCache();
    ASSERT_GT(setSetting(name("second.ini").c_str(), "s", "k", "v"), 0);
    EXPECT_EQ(readHostFile(path(second)), "[s]\r\nk=v\r\nsecond=1\r\n");
    ASSERT_GT(setSetting(name("first.ini").c_str(), "s", "k", "v"), 0);
    EXPECT_EQ(readHostFile(path(first)), "[s]\r\nk=v\r\n" + firstText.substr(5));
    EXPECT_EQ(folderEntries().size(), 6u);
}

// The names that earlier versions' saves used beside a file, a few fixed slots each.
const char* const kEarlierSideNames[] = {".saving",    ".saving-1",    ".saving-2",
                                         ".rewriting", ".rewriting-1", ".rewriting-2"};

// What other programs, another user or a killed save left at every name that saves used, for a
// file that is replaced and for one rewritten in place (it has a second name).
class ThingsAtEverySideName : public SettingsSaveGuard {
  protected:
    struct Kind {
        const char* what;
        void (*make)(const std::string& path, const std::string& victim);
        bool cleared;  // a leftover of this user's own killed save
    };

    void saveBesideEach(const Kind& kind) {
        writeHostFile(path("victim"), "victim");
        for (bool linked : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + (linked ? " beside a linked file" : ""));
            std::string file = numberedFile(linked ? "linked" : "single", row_++);
            std::string name = fileWith(file, "[s]\r\nk=1\r\n");
            if (linked) {
                ASSERT_EQ(link(path(file).c_str(), path(file + ".2").c_str()), 0);
            }
            for (const char* suffix : kEarlierSideNames) {
                kind.make(path(file + suffix), path("victim"));
            }
            kind.make(path(file + ".lock"), path("victim"));
            releaseSettingsCache();
            ASSERT_GT(setSetting(name.c_str(), "s", "k", "2"), 0);
            ASSERT_GT(setSetting(name.c_str(), "s", "k", "3"), 0);
            EXPECT_EQ(readHostFile(path(file)), "[s]\r\nk=3\r\n");
            for (const char* suffix : kEarlierSideNames) {
                struct stat info;
                EXPECT_EQ(lstat(path(file + suffix).c_str(), &info) != 0, kind.cleared) << suffix;
            }
            EXPECT_TRUE(hostFileExists(path(file + ".lock")));
            EXPECT_EQ(readHostFile(path("victim")), "victim");
        }
    }

  private:
    int row_ = 0;
};

TEST_F(ThingsAtEverySideName, NeitherStopNorMisleadASave) {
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
    for (const Kind& kind : kinds) saveBesideEach(kind);
}

TEST_F(ThingsAtEverySideName, AnotherUsersFilesNeitherStopNorMisleadASave) {
    if (const std::string why = givingFilesAwayMissing(); !why.empty()) GTEST_SKIP() << why;
    saveBesideEach({"another user's file",
                    [](const std::string& at, const std::string&) {
                        writeHostFile(at, "theirs");
                        ASSERT_EQ(chown(at.c_str(), 4321, 4321), 0);
                    },
                    false});
}

}  // namespace
