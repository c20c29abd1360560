// Saves that fail must leave the old file as it was, byte for byte. Tests run as root, which
// permission bits do not stop: OwnerRightsOnly takes the overriding rights away for a while, and
// each test first checks that the failure it wants really happens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/owner_rights.h"
#include "tests/support/programs.h"

namespace {

using SettingsFaults = SettingsTest;
using Strings = std::vector<std::string>;

// A settings text of about 8 KB.
std::string largeText() {
    std::string text = "[s]\r\n";
    for (int i = 0; i < 300; ++i) text += "key" + std::to_string(i) + "=value\r\n";
    return text;
}

TEST_F(SettingsFaults, SavingIntoAReadOnlyFolderKeepsTheOldFile) {
    const std::string before = "[s]\r\nk=1\r\n";
    std::string file = fileWith("ro.ini", before);
    const char* f = file.c_str();
    EXPECT_STREQ(getSetting(f, "s", "k"), "1");
    ASSERT_EQ(chmod(folder().c_str(), 0555), 0);
    {
        OwnerRightsOnly rights;
        if (const std::string why = refusalMissing(Access::Create, path("probe")); !why.empty()) {
            GTEST_SKIP() << why;
        }
        // No new file can be made beside it, and the old one is never cut.
        EXPECT_EQ(refusalOf(f, "s", "k", "2"), SettingsFailure::NotReplaced);
        EXPECT_EQ(setSetting(f, "new", "k", "3"), 0);
    }
    EXPECT_EQ(readHostFile(path("ro.ini")), before);
    EXPECT_EQ(folderEntries(), Strings{"ro.ini"});
    // The cached text keeps the changes, and the next save that works writes them.
    EXPECT_STREQ(getSetting(f, "s", "k"), "2");
    ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
    EXPECT_GT(setSetting(f, "s", "j", "4"), 0);
    EXPECT_EQ(readHostFile(path("ro.ini")), "[s]\r\nj=4\r\nk=2\r\n[new]\r\nk=3\r\n");
}

// Runs a save in a child whose files may not grow past 4 KB, so that writing the new text stops
// half-way; returns the child's exit code as waitForExit gives it.
int saveWithSmallFileLimit(const std::string& file, bool ignoreSignal) {
    return waitForExit(startChild([&] {
        struct rlimit noCore = {0, 0};
        struct rlimit small = {4096, 4096};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &small);
        if (ignoreSignal) signal(SIGXFSZ, SIG_IGN);
        SettingsFailure refusal =
            refusalOf(file.c_str(), "s", "key0", "a longer value than before");
        bool cached =
            std::string(getSetting(file.c_str(), "s", "key0")) == "a longer value than before";
        return refusal == SettingsFailure::NotReplaced && cached ? 0 : 1;
    }));
}

TEST_F(SettingsFaults, AWriteErrorMidWayKeepsTheOldFile) {
    const std::string before = largeText();
    std::string file = fileWith("big.ini", before);
    EXPECT_EQ(saveWithSmallFileLimit(file, true), 0)
        << "the save did not fail as not replaced, or lost the change";
    EXPECT_EQ(readHostFile(path("big.ini")), before);
    EXPECT_EQ(folderEntries(), Strings{"big.ini"});
}

TEST_F(SettingsFaults, AProcessKilledMidWriteLeavesTheOldFileAndNothingElse) {
    const std::string before = largeText();
    std::string file = fileWith("big.ini", before);
    for (int kill = 0; kill < 3; ++kill) {
        EXPECT_EQ(saveWithSmallFileLimit(file, false), 128 + SIGXFSZ);
    }
    EXPECT_EQ(readHostFile(path("big.ini")), before);
    // The cut new text never had a name.
    EXPECT_EQ(folderEntries(), Strings{"big.ini"});
    releaseSettingsCache();
    EXPECT_GT(setSetting(file.c_str(), "s", "key0", "v"), 0);
    EXPECT_EQ(folderEntries(), Strings{"big.ini"});
}

TEST_F(SettingsFaults, AFileWithoutReadRightIsNeverOverwritten) {
    const std::string before = "[s]\r\nk=1\r\n";
    std::string file = fileWith("secret.ini", before);
    const char* f = file.c_str();
    ASSERT_EQ(chmod(path("secret.ini").c_str(), 0200), 0);
    {
        OwnerRightsOnly rights;
        if (const std::string why = refusalMissing(Access::Read, path("secret.ini"));
            !why.empty()) {
            GTEST_SKIP() << why;
        }
        EXPECT_EQ(getSetting(f, "s", "k"), noSectionText);
        const SettingsSlot* slot = findSettingsSlot(f);
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->unreadable);
        EXPECT_EQ(refusalOf(f, "s", "k", "2"), SettingsFailure::FileUnreadable);
        EXPECT_EQ(setSetting(f, "t", "k", "2"), 0);
        EXPECT_EQ(saveSettingsFile(f), 0);
    }
    // Nothing changed, not even the cached text, and the slot still knows it holds no copy.
    EXPECT_EQ(getSetting(f, "t", "k"), noSectionText);
    EXPECT_EQ(setSetting(f, "s", "k", "2"), 0);
    ASSERT_EQ(chmod(path("secret.ini").c_str(), 0600), 0);
    EXPECT_EQ(readHostFile(path("secret.ini")), before);
    EXPECT_EQ(folderEntries(), Strings{"secret.ini"});

    // Loaded again, now whole, the file takes writes.
    releaseSettingsCache();
    EXPECT_GT(setSetting(f, "s", "k", "2"), 0);
    EXPECT_EQ(readHostFile(path("secret.ini")), "[s]\r\nk=2\r\n");
}

TEST_F(SettingsFaults, ClearingGivesTheUnreadFileUp) {
    std::string file = fileWith("secret.ini", "[s]\r\nk=1\r\n");
    const char* f = file.c_str();
    ASSERT_EQ(chmod(path("secret.ini").c_str(), 0200), 0);
    {
        OwnerRightsOnly rights;
        if (const std::string why = refusalMissing(Access::Read, path("secret.ini"));
            !why.empty()) {
            GTEST_SKIP() << why;
        }
        getSetting(f, "s", "k");
        ASSERT_TRUE(findSettingsSlot(f)->unreadable);
        clearSettingsFile(f);
        EXPECT_FALSE(findSettingsSlot(f)->unreadable);
        // A write still reads the file first, to see what another process put there.
        EXPECT_EQ(refusalOf(f, "s", "j", "2"), SettingsFailure::FileUnreadable);
    }
    EXPECT_EQ(readHostFile(path("secret.ini")), "");
    EXPECT_GT(setSetting(f, "s", "j", "2"), 0);
    EXPECT_EQ(readHostFile(path("secret.ini")), "[s]\r\nj=2\r\n");
}

}  // namespace
