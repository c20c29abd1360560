// Failures that a real machine gives only rarely, injected at the C runtime: this program is
// linked with malloc, fread and fsync wrapped (-Wl,--wrap), so a test can make the next calls
// fail, or stop the process in the middle of a save.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/programs.h"

namespace {

bool failAllocations = false;
bool shortReads = false;
bool stopInFsync = false;

}  // namespace

extern "C" {
void* __real_malloc(std::size_t size);
std::size_t __real_fread(void* buffer, std::size_t size, std::size_t count, std::FILE* file);
int __real_fsync(int descriptor);

void* __wrap_malloc(std::size_t size) {
    return failAllocations ? nullptr : __real_malloc(size);
}

// A short read: the last byte asked for never comes.
std::size_t __wrap_fread(void* buffer, std::size_t size, std::size_t count, std::FILE* file) {
    std::size_t got = __real_fread(buffer, size, count, file);
    return shortReads && got > 0 ? got - 1 : got;
}

// A debugger, SIGSTOP or a closed laptop lid, while the save holds its lock.
int __wrap_fsync(int descriptor) {
    if (stopInFsync) {
        stopInFsync = false;
        raise(SIGSTOP);
    }
    return __real_fsync(descriptor);
}
}

namespace {

using InjectedFailures = SettingsTest;

// Sets *flag while it lives.
class Injected {
  public:
    explicit Injected(bool* flag) : flag_(flag) { *flag_ = true; }
    ~Injected() { *flag_ = false; }

  private:
    bool* flag_;
};

TEST_F(InjectedFailures, NoMemoryWhileSplicingLeavesTextAndFileAsTheyWere) {
    const std::string before = "[s]\r\nk=1\r\n";
    std::string file = fileWith("memory.ini", before);
    const char* f = file.c_str();
    EXPECT_STREQ(getSetting(f, "s", "k"), "1");
    {
        Injected noMemory(&failAllocations);
        // A replaced value, a new key, a new section.
        EXPECT_EQ(refusalOf(f, "s", "k", "2"), SettingsFailure::NoMemory);
        EXPECT_EQ(refusalOf(f, "s", "j", "2"), SettingsFailure::NoMemory);
        EXPECT_EQ(refusalOf(f, "t", "k", "2"), SettingsFailure::NoMemory);
        EXPECT_FALSE(spliceSettingsText(findSettingsSlot(f), 0, "x", 1, nullptr, 0));
    }
    EXPECT_EQ(cachedText(f), before);
    EXPECT_EQ(readHostFile(path("memory.ini")), before);
    EXPECT_GT(setSetting(f, "s", "k", "2"), 0);
    EXPECT_EQ(readHostFile(path("memory.ini")), "[s]\r\nk=2\r\n");
}

// A file that comes in cut (a short read, a read error, no memory for it) is cached with what
// was read, but is never replaced by that part.
TEST_F(InjectedFailures, AFileReadOnlyInPartIsNeverOverwritten) {
    const std::string before = "[s]\r\nk=1\r\nlast=2\r\n";
    bool* failures[] = {&shortReads, &failAllocations};
    for (bool* failure : failures) {
        std::string file = fileWith("part.ini", before);
        const char* f = file.c_str();
        {
            Injected injected(failure);
            getSetting(f, "s", "k");
        }
        const SettingsSlot* slot = findSettingsSlot(f);
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->unreadable);
        EXPECT_EQ(refusalOf(f, "s", "k", "3"), SettingsFailure::FileUnreadable);
        EXPECT_EQ(readHostFile(path("part.ini")), before);
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"part.ini"});
        releaseSettingsCache();
    }
}

// A writer of a=1 to f, stopped holding the lock in its save's fsync; -1 when it did not stop.
pid_t stoppedWriter(const char* f) {
    pid_t writer = startChild([f] {
        releaseSettingsCache();
        stopInFsync = true;
        return setSetting(f, "s", "a", "1") > 0 ? 0 : 1;
    });
    int status = 0;
    return waitpid(writer, &status, WUNTRACED) == writer && WIFSTOPPED(status) ? writer : -1;
}

TEST_F(InjectedFailures, AStoppedWriterKeepsNoSaveWaitingAndLosesNothing) {
    std::string file = fileWith("stopped.ini", "[s]\r\n");
    const char* f = file.c_str();
    EXPECT_STREQ(getSetting(f, "s", "b"), "");
    pid_t writer = stoppedWriter(f);
    ASSERT_GT(writer, 0);
    // The wait is bounded; the refused change is in neither the file nor the cache.
    EXPECT_EQ(refusalOf(f, "s", "b", "2"), SettingsFailure::LockBusy);
    EXPECT_STREQ(getSetting(f, "s", "b"), "");
    EXPECT_EQ(readHostFile(path("stopped.ini")), "[s]\r\n");
    kill(writer, SIGCONT);
    EXPECT_EQ(waitForExit(writer), 0);
    ASSERT_GT(setSetting(f, "s", "b", "2"), 0);
    releaseSettingsCache();
    EXPECT_STREQ(getSetting(f, "s", "a"), "1");
    EXPECT_STREQ(getSetting(f, "s", "b"), "2");
}

// A first change in a process that has not read the file yet loads it and saves it: both wait
// for the stopped writer, within one bound together, not one each.
TEST_F(InjectedFailures, AFirstChangeBesideAStoppedWriterWaitsOneBound) {
    std::string file = fileWith("stopped.ini", "[s]\r\n");
    const char* f = file.c_str();
    pid_t writer = stoppedWriter(f);
    ASSERT_GT(writer, 0);
    releaseSettingsCache();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(refusalOf(f, "s", "b", "2"), SettingsFailure::LockBusy);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::seconds(pocketlaunch::detail::kPlatformLockWaitSeconds));
    EXPECT_LT(waited, std::chrono::seconds(2 * pocketlaunch::detail::kPlatformLockWaitSeconds));
    kill(writer, SIGCONT);
    EXPECT_EQ(waitForExit(writer), 0);
    releaseSettingsCache();
    EXPECT_STREQ(getSetting(f, "s", "a"), "1");
}

}  // namespace
