// Failures that a real machine gives only rarely, injected at the C runtime: this program is
// linked with malloc and fread wrapped (-Wl,--wrap), so a test can make the next calls fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"

namespace {

bool failAllocations = false;
bool shortReads = false;

}  // namespace

extern "C" {
void* __real_malloc(std::size_t size);
std::size_t __real_fread(void* buffer, std::size_t size, std::size_t count, std::FILE* file);

void* __wrap_malloc(std::size_t size) {
    return failAllocations ? nullptr : __real_malloc(size);
}

// A short read: the last byte asked for never comes.
std::size_t __wrap_fread(void* buffer, std::size_t size, std::size_t count, std::FILE* file) {
    std::size_t got = __real_fread(buffer, size, count, file);
    return shortReads && got > 0 ? got - 1 : got;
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
        EXPECT_EQ(refusalOf(f, "s", "k", "2"), SettingsRefusal::NoMemory);
        EXPECT_EQ(refusalOf(f, "s", "j", "2"), SettingsRefusal::NoMemory);
        EXPECT_EQ(refusalOf(f, "t", "k", "2"), SettingsRefusal::NoMemory);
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
        EXPECT_EQ(refusalOf(f, "s", "k", "3"), SettingsRefusal::FileUnreadable);
        EXPECT_EQ(readHostFile(path("part.ini")), before);
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"part.ini"});
        releaseSettingsCache();
    }
}

}  // namespace
