// Other writers of one settings file, and files that a save must not take over: another user's
// file, a file with several hard links rewritten in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/owner_rights.h"
#include "tests/support/programs.h"

namespace {

// stem and n. Appended piece by piece: GCC 12 gives a false -Wrestrict on "..." + std::string.
std::string numbered(const char* stem, int n) {
    std::string text = stem;
    text += std::to_string(n);
    return text;
}

using SettingsWriters = SettingsTest;
using Strings = std::vector<std::string>;

TEST_F(SettingsWriters, AChangeOfTheSameSizeInTheSameInstantIsSeen) {
    std::string file = fileWith("same.ini", "[s]\r\na=1\r\n");
    const char* f = file.c_str();
    EXPECT_STREQ(getSetting(f, "s", "a"), "1");
    struct stat before;
    ASSERT_EQ(stat(path("same.ini").c_str(), &before), 0);
    // Another writer's change: same size, and the old time stamps put back.
    writeHostFile(path("same.ini"), "[s]\r\na=2\r\n");
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path("same.ini").c_str(), times, 0), 0);
    // Reads answer from the cached text; the write builds on the file.
    EXPECT_STREQ(getSetting(f, "s", "a"), "1");
    EXPECT_GT(setSetting(f, "s", "b", "3"), 0);
    EXPECT_EQ(readHostFile(path("same.ini")), "[s]\r\nb=3\r\na=2\r\n");
    EXPECT_STREQ(getSetting(f, "s", "a"), "2");
}

TEST_F(SettingsWriters, AChangeNotSavedGivesWayToTheFileOnlyWhenTheFileChanged) {
    std::string unwritable = path("later/x.ini");
    std::string f = ceForm(unwritable);
    EXPECT_EQ(refusalOf(f.c_str(), "s", "mine", "1"), SettingsFailure::NotLocked);
    std::filesystem::create_directories(path("later"));
    // The file is still as this process last saw it (missing): the change waiting in the cache
    // is saved with the next one.
    EXPECT_GT(setSetting(f.c_str(), "s", "next", "2"), 0);
    EXPECT_EQ(readHostFile(unwritable), "[s]\r\nnext=2\r\nmine=1\r\n");

    ASSERT_EQ(chmod(path("later").c_str(), 0555), 0);
    {
        OwnerRightsOnly rights;
        if (const std::string why = refusalMissing(Access::Create, path("later/probe"));
            !why.empty()) {
            GTEST_SKIP() << why;
        }
        ASSERT_EQ(refusalOf(f.c_str(), "s", "lost", "3"), SettingsFailure::NotReplaced);
    }
    ASSERT_EQ(chmod(path("later").c_str(), 0755), 0);
    writeHostFile(unwritable, "[other]\r\nk=v\r\n");
    EXPECT_GT(setSetting(f.c_str(), "s", "after", "4"), 0);
    EXPECT_EQ(readHostFile(unwritable), "[other]\r\nk=v\r\n[s]\r\nafter=4\r\n");
}

TEST_F(SettingsWriters, AnotherUsersFileKeepsItsOwnerWhenSavedByAnUnprivilegedProcess) {
    if (const std::string why = givingFilesAwayMissing(); !why.empty()) GTEST_SKIP() << why;
    std::string file = fileWith("theirs.ini", "[s]\r\nk=1\r\n");
    ASSERT_EQ(chmod(folder().c_str(), 0777), 0);
    ASSERT_EQ(chown(path("theirs.ini").c_str(), 4321, 4321), 0);
    ASSERT_EQ(chmod(path("theirs.ini").c_str(), 0666), 0);
    uid_t nobody = unprivilegedUser();
    pid_t child = startChild([&file, nobody] {
        if (setgid(nobody) != 0 || setuid(nobody) != 0) return 2;
        releaseSettingsCache();
        return setSetting(file.c_str(), "s", "k", "2") > 0 ? 0 : 1;
    });
    ASSERT_EQ(waitForExit(child), 0);
    struct stat info;
    ASSERT_EQ(stat(path("theirs.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4321u);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    EXPECT_EQ(readHostFile(path("theirs.ini")), "[s]\r\nk=2\r\n");
    EXPECT_EQ(folderEntries(), Strings{"theirs.ini"});
}

// Every read lock that a user who may only read can take: flock, a POSIX record lock and an open
// file description lock. False when one is refused.
bool takeReadLocks(int descriptor) {
    struct flock whole = {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    struct flock described = whole;
    return flock(descriptor, LOCK_SH) == 0 && fcntl(descriptor, F_SETLK, &whole) == 0 &&
           fcntl(descriptor, F_OFD_SETLK, &described) == 0;
}

// Another user, who may read the files and see the folder but write neither, holds read locks on
// them for as long as it likes: saves and loads of one's own files go on, in place too, a
// missing file is made, and writers in several processes still lose nothing.
TEST_F(SettingsWriters, AnotherUsersReadLocksStallNoSave) {
    IsolatedSession session;
    std::string single = fileWith("single.ini", "[s]\r\nk=1\r\n");
    std::string linked = fileWith("linked.ini", "[s]\r\nk=1\r\n");
    ASSERT_EQ(link(path("linked.ini").c_str(), path("linked.ini.2").c_str()), 0);
    ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    uid_t nobody = unprivilegedUser();
    pid_t reader = startChild([&] {
        // Opened for reading only; the rights are then given up for good.
        int held[] = {open(path("single.ini").c_str(), O_RDONLY | O_CLOEXEC),
                      open(path("linked.ini").c_str(), O_RDONLY | O_CLOEXEC),
                      open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (setgid(nobody) != 0 || setuid(nobody) != 0) return 2;
        for (int descriptor : held) {
            if (!takeReadLocks(descriptor)) return 3;
        }
        char byte = 'r';
        if (write(ready[1], &byte, 1) != 1) return 4;
        close(done[1]);
        // Holds the locks until the test closes its end.
        return read(done[0], &byte, 1) >= 0 ? 0 : 5;
    });
    close(ready[1]);
    close(done[0]);
    char byte = 0;
    bool holding = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!holding) {
        close(done[1]);
        int code = waitForExit(reader);
        if (code == 2) GTEST_SKIP() << "only root can act as another user here";
        FAIL() << "the other user could not lock: " << code;
    }
    for (const std::string& file : {single, linked, name("made.ini")}) {
        SCOPED_TRACE(file);
        releaseSettingsCache();
        EXPECT_STREQ(getSetting(file.c_str(), "s", "k"), file == name("made.ini") ? "" : "1");
        EXPECT_EQ(refusalOf(file.c_str(), "s", "k", "2"), SettingsFailure::None);
        releaseSettingsCache();
        EXPECT_STREQ(getSetting(file.c_str(), "s", "k"), "2");
    }
    // Writers at once, through both names, keep out one another all the same.
    constexpr int kKeys = 20;
    std::vector<StartedProgram> writers;
    for (int writer = 0; writer < 4; ++writer) {
        std::string through = writer % 2 == 0 ? linked : name("linked.ini.2");
        writers.push_back(startProgram(executableFolder() + "/settings_writer_probe",
                                       {through, numbered("w", writer), std::to_string(kKeys)}));
    }
    for (const StartedProgram& writer : writers) EXPECT_EQ(waitForExit(writer.pid), 0);
    close(done[1]);
    EXPECT_EQ(waitForExit(reader), 0);
    releaseSettingsCache();
    for (int writer = 0; writer < 4; ++writer) {
        for (int key = 0; key < kKeys; ++key) {
            EXPECT_STREQ(getSetting(linked.c_str(), numbered("w", writer).c_str(),
                                    numbered("key", key).c_str()),
                         std::to_string(key).c_str());
        }
    }
    EXPECT_TRUE(readHostFile(path("linked.ini.2")).starts_with("[s]\r\nk=2\r\n"));
    EXPECT_EQ(folderEntries(), (Strings{"linked.ini", "linked.ini.2", "made.ini", "single.ini"}));
}

TEST_F(SettingsWriters, ARewriteInPlaceKilledHalfWayIsUndoneByTheNextWriter) {
    std::string before = "[s]\r\n";
    for (int i = 0; i < 100; ++i) before += "key" + std::to_string(i) + "=1234567890\r\n";
    std::string file = fileWith("linked.ini", before);
    ASSERT_EQ(link(path("linked.ini").c_str(), path("other-name.ini").c_str()), 0);
    int cut = setSettingCutShort(file, "s", "long", std::string(1000, 'v'));
    if (cut == kCuttingUnavailable) GTEST_SKIP() << "no seccomp filter here to stop a save";
    ASSERT_EQ(cut, 128 + SIGSYS);
    // The file holds the new text; the old one lies beside it, with the new one.
    EXPECT_NE(readHostFile(path("linked.ini")).find(std::string(1000, 'v')), std::string::npos);
    Strings backups = folderEntriesStartingWith("linked.ini.rewriting-");
    ASSERT_EQ(backups.size(), 1u);
    std::string backup = readHostFile(path(backups[0]));
    EXPECT_TRUE(backup.starts_with("pocketlaunch-rewrite 2 ")) << backup;
    EXPECT_NE(backup.find("\n" + before), std::string::npos);

    releaseSettingsCache();
    ASSERT_GT(setSetting(file.c_str(), "s", "k", "v"), 0);
    std::string after = "[s]\r\nk=v\r\n" + before.substr(5);
    EXPECT_EQ(readHostFile(path("linked.ini")), after);
    EXPECT_EQ(readHostFile(path("other-name.ini")), after);
    EXPECT_EQ(folderEntries(), (Strings{"linked.ini", "other-name.ini"}));
}

}  // namespace
