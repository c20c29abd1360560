/*
 * These tests drive the settings writer through its public calls and check the exact bytes each
 * save leaves on disk, in the cache and in the returned count. Most tests make a file with
 * fileWith, change it with setSetting or a typed setter, and read it back from the host and
 * through getSetting. Some tests call releaseSettingsCache so that the next read or write starts
 * from the file on disk instead of the cached copy. Other tests cover refused changes, unwritable
 * or oversized files, POSIX mode, owner and link handling, the zero-separated list of section
 * names, and how clear and discard treat cache slots.
 */
#include "support/settings/settings_writer.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/settings/settings_reader.h"
#include "tests/settings/settings_fixture.h"
#ifndef _WIN32
#include "tests/support/owner_rights.h"
#endif

namespace {

using SettingsWriter = SettingsTest;
using Strings = std::vector<std::string>;

// All bytes of a literal that holds zero bytes, but not its own terminating zero.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    // N counts the literal's own terminating zero, so N - 1 keeps every inner zero and drops only
    // that one; bytes("a\0") gives two bytes.
    return std::string(literal, N - 1);
}

// One row of the byte-exact write table; after is both the whole file text and, as a length, the
// count the setter must return.
struct WriteCase {
    const char* what;
    const char* before;  // nullptr: the file does not exist
    std::function<int(const char*)> set;
    std::string after;
};

int setKV(const char* file) {
    return setSetting(file, "s", "k", "v");
}
int setKNew(const char* file) {
    return setSetting(file, "s", "k", "new");
}

// Rows pin down where a new key or section lands, which line ends and blanks survive, and how
// headers hidden by a byte-order mark or closed on their own line are treated.
const WriteCase kWriteCases[] = {
    {"a new file", nullptr, setKV, "[s]\r\nk=v\r\n"},
    {"an empty file", "", setKV, "[s]\r\nk=v\r\n"},
    {"a new section goes to the end", "[t]\r\na=1\r\n", setKV, "[t]\r\na=1\r\n[s]\r\nk=v\r\n"},
    {"a new section after a last line without a line break", "[t]\r\na=1", setKV,
     "[t]\r\na=1\r\n[s]\r\nk=v\r\n"},
    {"a new key goes first, after empty lines", "[s]\r\n\r\n\n  a=1\r\n", setKV,
     "[s]\r\n\r\n\n  k=v\r\na=1\r\n"},
    {"a new key in an empty section", "[s]\r\n[t]\r\na=1\r\n", setKV,
     "[s]\r\nk=v\r\n[t]\r\na=1\r\n"},
    {"a new key after a header that is the last line", "[t]\r\na=1\r\n[s]", setKV,
     "[t]\r\na=1\r\n[s]k=v\r\n"},
    {"a new key after a last header line holding text", "[s] ;note", setKV, "[s] ;note\r\nk=v\r\n"},
    {"a replaced value keeps the key's case and the blanks",
     "[S]\r\n  KEY \t= \t old ;c\r\nb=2\r\n",
     [](const char* f) { return setSetting(f, "s", "key", "new"); },
     "[S]\r\n  KEY \t= \t new\r\nb=2\r\n"},
    {"empty lines and leading blanks after the value give way", "[s]\r\nk=old\r\n\r\n\n  \tb=2\r\n",
     setKNew, "[s]\r\nk=new\r\nb=2\r\n"},
    {"the last line without a line break gets one", "[s]\r\nk=old", setKNew, "[s]\r\nk=new\r\n"},
    {"other line ends stay", "[s]\nk=old\nb=2\r", setKNew, "[s]\nk=new\r\nb=2\r"},
    {"an empty value is replaced", "[s]\r\nk=\r\nb=2\r\n", setKNew, "[s]\r\nk=new\r\nb=2\r\n"},
    {"a key on the header line", "[s] k=1\r\nb=2\r\n", setKNew, "[s] k=new\r\nb=2\r\n"},
    {"changes go to the first of two same sections", "[s]\r\na=1\r\n[s]\r\nk=2\r\n", setKNew,
     "[s]\r\nk=new\r\na=1\r\n[s]\r\nk=2\r\n"},
    {"a header hidden by a byte-order mark is not found", "\xEF\xBB\xBF[s]\r\nk=1\r\n", setKV,
     "\xEF\xBB\xBF[s]\r\nk=1\r\n[s]\r\nk=v\r\n"},
    {"leading blanks and = of a value are written", "[s]\r\nk=1\r\n",
     [](const char* f) { return setSetting(f, "s", "k", " =\tx "); }, "[s]\r\nk= =\tx \r\n"},
    {"setSettingFloat formats with six decimals", "[s]\r\nk=1\r\n",
     [](const char* f) { return setSettingFloat(f, "s", "k", 1.5f); }, "[s]\r\nk=1.500000\r\n"},
    {"setSettingInt", nullptr, [](const char* f) { return setSettingInt(f, "n", "i", -7); },
     "[n]\r\ni=-7\r\n"},
};

// Each row gets its own numbered file, so no row reads text that an earlier row left in the cache.
TEST_F(SettingsWriter, WritesExactlyTheseBytes) {
    int row = 0;
    for (const WriteCase& c : kWriteCases) {
        std::string file = numberedFile("w", row++);
        if (c.before != nullptr) writeHostFile(path(file), c.before);
        // The setter's result must equal the length of the whole new text, not of the changed
        // line.
        EXPECT_EQ(c.set(name(file).c_str()), static_cast<int>(c.after.size())) << c.what;
        EXPECT_EQ(readHostFile(path(file)), c.after) << c.what;
        // The cached copy must match the disk byte for byte, so later reads in the same process
        // see the same text.
        EXPECT_EQ(cachedText(name(file).c_str()), c.after) << c.what;
    }
}

TEST_F(SettingsWriter, WrittenValuesReadBack) {
    std::string file = fileWith("back.ini", "[t]\r\na=1\r\n[s]");
    const char* f = file.c_str();
    ASSERT_GT(setSetting(f, "s", "k", "v"), 0);
    ASSERT_GT(setSetting(f, "u", "k", "w"), 0);
    // Upper-case S and K still replace the lower-case key, so section and key lookup ignore case.
    ASSERT_GT(setSetting(f, "S", "K", " ==padded "), 0);
    ASSERT_GT(setSettingFloat(f, "t", "f", -0.25f), 0);
    // The stored value " ==padded " reads back as "padded ": leading blanks and = signs are
    // skipped on reading, and the trailing blank is kept.
    EXPECT_STREQ(getSetting(f, "s", "k"), "padded ");
    EXPECT_STREQ(getSetting(f, "u", "k"), "w");
    EXPECT_STREQ(getSetting(f, "t", "a"), "1");
    EXPECT_EQ(getSettingFloat(f, "t", "f"), -0.25f);
    // After the cache is released the value comes from disk, which shows the save reached the file
    // and not only the cache.
    releaseSettingsCache();
    EXPECT_STREQ(getSetting(f, "s", "k"), "padded ");
}

TEST_F(SettingsWriter, ChangesThatWouldNotReadBackAreRefused) {
    const std::string before = "[s]\r\nk=1\r\n";
    std::string file = fileWith("refused.ini", before);
    const char* f = file.c_str();
    // The read loads the file into the cache first, so the cachedText checks below have a copy to
    // compare.
    getSetting(f, "s", "k");
    std::string longKey(1000, 'k');
    std::string longValue(21, 'v');  // with the key, "=", CR LF and a zero: 1025 bytes
    std::string longSection(1020, 's');
    struct Refused {
        const char* section;
        const char* key;
        const char* value;
        SettingsFailure reason;
    } refused[] = {
        {"s\r\n[x", "k", "v", SettingsFailure::LineBreak},
        {"s", "k\n", "v", SettingsFailure::LineBreak},
        {"s", "k", "v\r[t]", SettingsFailure::LineBreak},
        {"s", "[k", "v", SettingsFailure::NotFoundAgain},
        {"s", " \t[k", "v", SettingsFailure::NotFoundAgain},
        {"s", " k", "v", SettingsFailure::NotFoundAgain},
        {"s", longKey.c_str(), longValue.c_str(), SettingsFailure::LineTooLong},
        {longSection.c_str(), "k", "v", SettingsFailure::LineTooLong},
        {nullptr, "k", "v", SettingsFailure::BadArgument},
        {"s", nullptr, "v", SettingsFailure::BadArgument},
        {"s", "k", nullptr, SettingsFailure::BadArgument},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(refusalOf(f, r.section, r.key, r.value), r.reason);
        EXPECT_EQ(setSetting(f, r.section, r.key, r.value), 0);
        // A refused change must leave the cached copy untouched as well as the disk.
        EXPECT_EQ(cachedText(f), before);
    }
    EXPECT_EQ(refusalOf(nullptr, "s", "k", "v"), SettingsFailure::BadArgument);
    // A file name of 256 characters is refused before anything is read or written.
    EXPECT_EQ(refusalOf(std::string(256, 'n').c_str(), "s", "k", "v"),
              SettingsFailure::BadArgument);
    EXPECT_EQ(readHostFile(path("refused.ini")), before);

    // A section that ends on its own header line can take no key.
    const std::string closed = "[s][t]\r\nx=1\r\n";
    std::string closedFile = fileWith("closed.ini", closed);
    // Here "[t]" follows "[s]" on the same line, so no line of section s exists for the key to go
    // on.
    EXPECT_EQ(refusalOf(closedFile.c_str(), "s", "k", "v"), SettingsFailure::NotFoundAgain);
    EXPECT_EQ(cachedText(closedFile.c_str()), closed);
    EXPECT_EQ(readHostFile(path("closed.ini")), closed);

    // The longest lines that fit are written.
    EXPECT_GT(setSetting(f, "s", longKey.c_str(), std::string(20, 'v').c_str()), 0);
    // "[" plus 1019 characters, "]", CR LF and a zero make 1024 bytes, one fewer than the refused
    // 1020-character section; the 20-character value above fits by the same count.
    EXPECT_GT(setSetting(f, std::string(1019, 's').c_str(), "k", "v"), 0);
    EXPECT_EQ(getSetting(f, std::string(1019, 'S').c_str(), "k"), std::string("v"));
}

TEST_F(SettingsWriter, AFileThatCannotBeWrittenGivesZeroAndKeepsTheChangeCached) {
    std::string unwritable = ceForm(path("no/such/folder/x.ini"));
    const char* f = unwritable.c_str();
    // The writers' lock is named after the file's folder.
    EXPECT_EQ(refusalOf(f, "s", "k", "v"), SettingsFailure::NotLocked);
    // The refused write still updates the cache, so reads in this process see the change.
    EXPECT_STREQ(getSetting(f, "s", "k"), "v");
    EXPECT_EQ(cachedText(f), "[s]\r\nk=v\r\n");
    EXPECT_EQ(setSettingInt(f, "s", "k", 3), 0);
    EXPECT_EQ(getSettingInt(f, "s", "k"), 3);
    // Saving an uncached or unwritable file gives 0 rather than a byte count.
    EXPECT_EQ(saveSettingsFile(f), 0);

    // Once the folder is there, the next write saves every change.
    std::filesystem::create_directories(path("no/such/folder"));
    // 15 is "[s]\r\n" plus "j=w\r\n" plus "k=3\r\n", five bytes each; the cached k=3 is saved too,
    // after the new key, which goes first.
    EXPECT_EQ(setSetting(f, "s", "j", "w"), 15);
    EXPECT_EQ(readHostFile(path("no/such/folder/x.ini")), "[s]\r\nj=w\r\nk=3\r\n");
}

TEST_F(SettingsWriter, AFileTooLargeToReadIsNeverReplaced) {
    // Sparse, past what an int counts, and past 4 GiB where a wrapped size would look small.
    for (std::uintmax_t size : {(std::uintmax_t{2} << 30) + 5, (std::uintmax_t{4} << 30) + 5}) {
        std::string file = fileWith("huge.ini", "[s]\r\nk=1\r\n");
        std::filesystem::resize_file(path("huge.ini"), size);
        EXPECT_EQ(refusalOf(file.c_str(), "s", "k", "2"), SettingsFailure::FileUnreadable) << size;
        // The size is unchanged, so the file was neither truncated nor replaced.
        EXPECT_EQ(std::filesystem::file_size(path("huge.ini")), size);
        // The cache is released so the second size starts from a freshly written file.
        releaseSettingsCache();
    }
}

// Modes, owners and symbolic links are POSIX file properties.
#ifndef _WIN32
TEST_F(SettingsWriter, SavingKeepsModeOwnerAndLinksAndLeavesNoTemporaryFile) {
    std::string file = fileWith("kept.ini", "[s]\r\nk=1\r\n");
    chmod(path("kept.ini").c_str(), 0640);
    // Owner checks run only where the test may give files to other users; elsewhere only the mode
    // is checked.
    bool ownersChange = givingFilesAwayMissing().empty();
    if (ownersChange) {
        ASSERT_EQ(chown(path("kept.ini").c_str(), 1234, 5678), 0);
    }
    ASSERT_GT(setSetting(file.c_str(), "s", "k", "2"), 0);
    struct stat info;
    ASSERT_EQ(stat(path("kept.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (ownersChange) {
        EXPECT_EQ(info.st_uid, 1234u);
        EXPECT_EQ(info.st_gid, 5678u);
    }

    // A link to a file not there yet: the write creates its target, as opening it would.
    ASSERT_EQ(symlink("later.ini", path("dangling.ini").c_str()), 0);
    ASSERT_GT(setSetting(name("dangling.ini").c_str(), "s", "k", "4"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(path("dangling.ini")));
    EXPECT_EQ(readHostFile(path("later.ini")), "[s]\r\nk=4\r\n");

    // A new file gets the rights that creating it would give.
    mode_t mask = umask(022);
    ASSERT_GT(setSetting(name("new.ini").c_str(), "s", "k", "v"), 0);
    umask(mask);
    ASSERT_EQ(stat(path("new.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // Only these four names remain, so no save left a temporary or side file behind.
    EXPECT_EQ(folderEntries(), (Strings{"dangling.ini", "kept.ini", "later.ini", "new.ini"}));
}

TEST_F(SettingsWriter, SavingWorksForTheLongestFileNames) {
    // Reached through a link, as a settings name this long would not fit the path buffers.
    const std::string longest(NAME_MAX, 't');
    writeHostFile(path(longest), "[s]\r\nk=1\r\n");
    ASSERT_EQ(symlink(longest.c_str(), path("long.ini").c_str()), 0);
    ASSERT_GT(setSetting(name("long.ini").c_str(), "s", "k", "2"), 0);
    EXPECT_EQ(readHostFile(path(longest)), "[s]\r\nk=2\r\n");
    // The link and the long target are the only entries, so no side name built from the long
    // target was left behind.
    EXPECT_EQ(folderEntries(), (Strings{"long.ini", longest}));
}

#endif  // _WIN32

TEST_F(SettingsWriter, ListsSectionNamesInFileOrder) {
    struct ListCase {
        const char* text;
        std::string list;  // names and zero bytes, the final zero included
    } cases[] = {
        {"", bytes("\0")},
        {"a=1\r\nb=2", bytes("\0")},
        {"  [one]\r\nk=1\r\n[Two] x\n\t[one]\r[]\r\n[last]", bytes("one\0Two\0one\0\0last\0\0")},
        {"[open\r\nk=1]\r\n[b]", bytes("open\r\nk=1\0b\0\0")},
    };
    int row = 0;
    for (const ListCase& c : cases) {
        std::string file = fileWith(numberedFile("l", row++), c.text);
        // The '#' filler shows any byte written past the list; the check after the list proves
        // nothing beyond it changed.
        std::string destination(64, '#');
        listSettingSections(file.c_str(), destination.data(), 64);
        EXPECT_EQ(destination.substr(0, c.list.size()), c.list) << c.text;
        EXPECT_EQ(destination[c.list.size()], '#') << c.text;
    }
}

TEST_F(SettingsWriter, AListThatDoesNotFitIsEmptyAndStaysInsideItsCapacity) {
    // Headers without ] each run on to the last ]: the list grows with the square of the file.
    std::string hostile;
    // Forty 11-byte headers and a final ] make 441 bytes; name i holds 439 - 11i bytes, so the
    // full list needs 8980 name bytes plus 41 zeros, over every capacity tried.
    for (int i = 0; i < 40; ++i) hostile += "[abcdefgh\r\n";
    hostile += "]";
    std::string file = fileWith("hostile.ini", hostile);
    for (int capacity : {1, 2, static_cast<int>(hostile.size()) + 2, 4000}) {
        // One byte past the capacity is allocated so an overrun would change a '#' that the test
        // checks.
        std::string destination(static_cast<std::size_t>(capacity) + 1, '#');
        listSettingSections(file.c_str(), destination.data(), capacity);
        // A list that does not fit becomes a single zero at the start; nothing else is written.
        EXPECT_EQ(destination[0], 0) << capacity;
        EXPECT_EQ(destination.substr(1), std::string(static_cast<std::size_t>(capacity), '#'))
            << capacity;
    }
    // A list that fits exactly is written whole; the array form finds its capacity itself.
    std::string twoNames = fileWith("two.ini", "[ab]\r\n[c]\r\n");
    // "ab", a zero, "c", a zero and the closing zero make exactly 6 bytes.
    char exact[6];
    listSettingSections(twoNames.c_str(), exact);
    EXPECT_EQ(std::string(exact, 6), bytes("ab\0c\0\0"));
    char tooSmall[7] = "######";
    // A capacity of 5 is one short of the 6 needed, so only the leading zero is written.
    listSettingSections(twoNames.c_str(), tooSmall, 5);
    EXPECT_EQ(std::string(tooSmall, 6), bytes("\0#####"));
}

TEST_F(SettingsWriter, ListingACachedFileUsesTheCachedCopy) {
    std::string file = fileWith("cached.ini", "[a]\r\n");
    std::string other = fileWith("other.ini", "[o]\r\n");
    getSetting(file.c_str(), "a", "k");
    getSetting(other.c_str(), "o", "k");
    writeHostFile(path("cached.ini"), "[changed]\r\n");
    char destination[16];
    // The file on disk now holds [changed], but the list still shows a, which comes from the
    // cached text.
    listSettingSections(file.c_str(), destination);
    EXPECT_EQ(std::string(destination, 3), bytes("a\0\0"));
    // Slots are handed out in the order the files were first read here.
    EXPECT_EQ(findSettingsSlot(file.c_str()), &settingsCache[0]);
    EXPECT_EQ(findSettingsSlot(other.c_str()), &settingsCache[1]);
}

TEST_F(SettingsWriter, ClearEmptiesTheFileAndItsCachedCopy) {
    std::string file = fileWith("clear.ini", "[s]\r\nk=1\r\n");
    EXPECT_STREQ(getSetting(file.c_str(), "s", "k"), "1");
    // Clearing empties the file and leaves the slot in place with no text and size 0.
    clearSettingsFile(file.c_str());
    EXPECT_EQ(readHostFile(path("clear.ini")), "");
    const SettingsSlot* slot = findSettingsSlot(file.c_str());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->text, nullptr);
    EXPECT_EQ(slot->size, 0);

    // Clearing a file that was never read creates it empty without giving it a slot.
    clearSettingsFile(name("created.ini").c_str());
    EXPECT_TRUE(hostFileExists(path("created.ini")));
    EXPECT_EQ(findSettingsSlot(name("created.ini").c_str()), nullptr);
}

TEST_F(SettingsWriter, DiscardClearsTheFileAndFreesItsSlot) {
    std::string cached = fileWith("cached.ini", "[s]\r\nk=1\r\n");
    std::string loose = fileWith("loose.ini", "[s]\r\nk=1\r\n");
    getSetting(cached.c_str(), "s", "k");
    EXPECT_EQ(discardSettingsFile(cached.c_str()), 0);
    EXPECT_EQ(findSettingsSlot(cached.c_str()), nullptr);
    // The discarded file's slot is left with an empty name, which marks it free.
    EXPECT_EQ(settingsCache[1].name[0], 0);
    EXPECT_EQ(readHostFile(path("cached.ini")), "");

    // Not cached: how slot 1's name orders against the file's; a free slot's empty name orders
    // first, and the empty file name, equal to it, is never cached.
    EXPECT_EQ(discardSettingsFile(loose.c_str()), -1);
    // The uncached file is emptied on disk even though discard reports it was not cached.
    EXPECT_EQ(readHostFile(path("loose.ini")), "");
    EXPECT_EQ(saveSettingsFile(loose.c_str()), 0);
    EXPECT_EQ(discardSettingsFile(""), 1);
    std::string middle = fileWith("m.ini", "[s]\r\nk=1\r\n");
    getSetting(middle.c_str(), "s", "k");
    // Once m.ini holds a slot the result for loose.ini turns from -1 to 1, and z.ini gives -1, as
    // l < m < z.
    EXPECT_EQ(discardSettingsFile(loose.c_str()), 1);
    EXPECT_EQ(discardSettingsFile(name("z.ini").c_str()), -1);
    EXPECT_NE(findSettingsSlot(middle.c_str()), nullptr);

    EXPECT_GT(setSetting(cached.c_str(), "s", "k", "2"), 0);
    // After the discard the write starts from the emptied file, so only the new section and key
    // remain.
    EXPECT_EQ(readHostFile(path("cached.ini")), "[s]\r\nk=2\r\n");
}

}  // namespace
