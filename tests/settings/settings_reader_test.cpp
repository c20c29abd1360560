#include "support/settings/settings_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/settings/settings_fixture.h"

namespace {

using SettingsReader = SettingsTest;

// Names which pointer getSetting must return. The pointers are compared by address, since both
// miss texts are the same empty string.
enum class Found { Value, NoSection, NoKey };

struct ReadCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    Found found;
    // Only read for Found::Value rows; other rows pass "" and the test ignores it.
    const char* value;  // for Found::Value
};

// Worked row: in "  k \t= \t v  " the blanks before the key are skipped, and so are the blanks and
// = after it, leaving "v  ". In "k = == v=w" every leading = and blank goes, leaving "v=w".
const ReadCase kReadCases[] = {
    {"upper-case names found in lower case", "[SEC]\r\nKEY=v\r\n", "sec", "key", Found::Value, "v"},
    {"lower-case names found in upper case", "[sec]\r\nkey=v\r\n", "SEC", "KEY", Found::Value, "v"},
    {"blank after [", "[ sec]\r\nk=v\r\n", "sec", "k", Found::NoSection, ""},
    {"blank before ]", "[sec ]\r\nk=v\r\n", "sec", "k", Found::NoSection, ""},
    {"blanks inside brackets are the name", "[ sec ]\r\nk=v\r\n", " SEC ", "k", Found::Value, "v"},
    {"blanks after ] do no harm", "[sec] \t\r\nk=v\r\n", "sec", "k", Found::Value, "v"},
    {"longer section name", "[secs]\r\nk=v\r\n", "sec", "k", Found::NoSection, ""},
    {"shorter section name", "[se]\r\nk=v\r\n", "sec", "k", Found::NoSection, ""},
    {"blanks around = go, trailing ones stay", "[s]\r\n  k \t= \t v  \r\n", "s", "k", Found::Value,
     "v  "},
    {"several = are passed over", "[s]\r\nk = == v=w\r\n", "s", "k", Found::Value, "v=w"},
    {"comment text belongs to the value", "[s]\r\nk=v ;x #y\r\n", "s", "k", Found::Value,
     "v ;x #y"},
    {"empty value", "[s]\r\nk=\r\nz=1\r\n", "s", "k", Found::Value, ""},
    {"empty value at the end of the text", "[s]\r\nk =", "s", "k", Found::Value, ""},
    {"longer key", "[s]\r\nkk=v\r\n", "s", "k", Found::NoKey, ""},
    {"key with a blank inside", "[s]\r\nk y=v\r\n", "s", "ky", Found::NoKey, ""},
    {"key without the blank asked for", "[s]\r\nky=v\r\n", "s", "k y", Found::NoKey, ""},
    {"key without =", "[s]\r\nk v\r\nk", "s", "k", Found::NoKey, ""},
    {"first key wins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", Found::Value, "1"},
    {"only the first section counts", "[s]\r\na=1\r\n[S]\r\nk=2\r\n", "s", "k", Found::NoKey, ""},
    {"key before the first header", "k=0\r\n[s]\r\na=1\r\n", "s", "k", Found::NoKey, ""},
    {"a header ends the section", "[s]\r\na=1\r\n[t]\r\nk=2\r\n", "s", "k", Found::NoKey, ""},
    {"a key line starting with [ is a header", "[s]\r\n[k=2\r\n", "s", "k", Found::NoKey, ""},
    {"key on the header line", "[s] k=1\r\nz=2\r\n", "s", "k", Found::Value, "1"},
    {"indented lines and empty lines", "\r\n \t[s]\r\n\r\n\r\n   \tk=v\r\n", "s", "k", Found::Value,
     "v"},
    {"LF-only line ends", "[t]\na=0\n[s]\nz=1\nk=v\n", "s", "k", Found::Value, "v"},
    {"CR-only line ends", "[t]\ra=0\r[s]\rz=1\rk=v\r", "s", "k", Found::Value, "v"},
    {"a byte-order mark hides the first header", "\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k",
     Found::NoSection, ""},
    {"a header cut off by the end of the text", "[t]\r\nk=v\r\n[s", "s", "k", Found::NoSection, ""},
    {"a key cut off by the end of the text", "[s]\r\nke", "s", "key", Found::NoKey, ""},
    {"only ASCII letters fold", "[\xC9T\xC9]\r\nk=v\r\n", "\xE9t\xE9", "k", Found::NoSection, ""},
    {"other bytes compare as they are", "[\xC9T\xC9]\r\nk=v\r\n", "\xC9t\xC9", "k", Found::Value,
     "v"},
    {"an empty text", "", "s", "k", Found::NoSection, ""},
};

TEST_F(SettingsReader, ReadsTheFormat) {
    int row = 0;
    for (const ReadCase& c : kReadCases) {
        // Each row writes its text to a file with its own numbered name, so no two rows share a
        // file.
        std::string file = fileWith(numberedFile("r", row++), c.text);
        const char* result = getSetting(file.c_str(), c.section, c.key);
        switch (c.found) {
            case Found::Value:
                // The pointer must be the shared buffer itself, not a copy of the text.
                EXPECT_EQ(result, settingsValueBuffer) << c.what;
                EXPECT_STREQ(result, c.value) << c.what;
                break;
            case Found::NoSection:
                EXPECT_EQ(result, noSectionText) << c.what;
                break;
            case Found::NoKey:
                EXPECT_EQ(result, noKeyText) << c.what;
                break;
        }
    }
}

// A file that does not exist reads like an empty text, so the lookup misses on the section. The
// number wrappers then give 0.
TEST_F(SettingsReader, MissingFileReadsAsEmpty) {
    std::string file = name("missing.ini");
    EXPECT_EQ(getSetting(file.c_str(), "s", "k"), noSectionText);
    EXPECT_EQ(getSettingInt(file.c_str(), "s", "k"), 0);
    EXPECT_EQ(getSettingFloat(file.c_str(), "s", "k"), 0.0f);
    // Both miss texts read as "", yet their addresses differ, so only the pointer tells a missing
    // section from a missing key.
    EXPECT_STREQ(noSectionText, "");
    EXPECT_STREQ(noKeyText, "");
    EXPECT_NE(noSectionText, noKeyText);
}

// Every hit returns the same buffer, so the earlier result now shows "second". A miss returns a
// miss text and leaves the buffer as the last hit left it.
TEST_F(SettingsReader, ValuesShareOneBufferAndMissesLeaveIt) {
    std::string file = fileWith("shared.ini", "[s]\r\na=first\r\nb=second\r\n");
    const char* first = getSetting(file.c_str(), "s", "a");
    EXPECT_STREQ(first, "first");
    getSetting(file.c_str(), "s", "b");
    EXPECT_STREQ(first, "second");
    EXPECT_EQ(getSetting(file.c_str(), "s", "none"), noKeyText);
    EXPECT_EQ(getSetting(file.c_str(), "none", "a"), noSectionText);
    EXPECT_STREQ(settingsValueBuffer, "second");
}

// The buffer holds 255 characters plus the zero. The 259-character "y…tail" value keeps only its
// 255 y's.
TEST_F(SettingsReader, LongValuesAreCutTo255Characters) {
    std::string exact(255, 'x');
    std::string longer = std::string(255, 'y') + "tail";
    std::string file = fileWith("long.ini", "[s]\r\na=" + exact + "\r\nb=" + longer);
    EXPECT_EQ(std::string(getSetting(file.c_str(), "s", "a")), exact);
    EXPECT_EQ(std::string(getSetting(file.c_str(), "s", "b")), longer.substr(0, 255));
}

// These follow atoi and atof: "12abc" gives 12, "abc" gives 0, "1.5" gives 1 as an int, and
// "2.5e3x" gives 2500. A miss returns "", which converts to 0.
TEST_F(SettingsReader, NumbersUseAtoiAndAtof) {
    std::string file =
        fileWith("numbers.ini", "[n]\r\ni=-42\r\nlead=12abc\r\nword=abc\r\nf=1.5\r\ne=2.5e3x\r\n");
    const char* f = file.c_str();
    EXPECT_EQ(getSettingInt(f, "n", "i"), -42);
    EXPECT_EQ(getSettingInt(f, "n", "lead"), 12);
    EXPECT_EQ(getSettingInt(f, "n", "word"), 0);
    EXPECT_EQ(getSettingInt(f, "n", "none"), 0);
    EXPECT_EQ(getSettingInt(f, "n", "f"), 1);
    EXPECT_EQ(getSettingFloat(f, "n", "f"), 1.5f);
    EXPECT_EQ(getSettingFloat(f, "n", "e"), 2500.0f);
    EXPECT_EQ(getSettingFloat(f, "none", "f"), 0.0f);
}

// The primitives on a text held exactly (no terminating zero), so that the sanitizer sees any
// look past its end.
class ScanningPrimitives : public ::testing::Test {
  protected:
    // Frees the previous text, then copies exactly size bytes with no terminator. Any scan that
    // goes past slot.size therefore reads outside the allocation.
    void hold(const std::string& text) {
        std::free(slot.text);
        slot.text = static_cast<unsigned char*>(std::malloc(text.size()));
        std::memcpy(slot.text, text.data(), text.size());
        slot.size = static_cast<int>(text.size());
    }
    void TearDown() override { std::free(slot.text); }

    // Starts zeroed, so the first hold frees a null pointer, which free ignores.
    SettingsSlot slot{};
};

TEST_F(ScanningPrimitives, StayInsideTheText) {
    // Offsets: a0, blank 1, tab 2, CR 3, LF 4, CR 5, LF 6, blanks 7–8, b9, CR 10, LF 11, c12, size
    // 13. skipToNextLine passes the line break, the empty line and the indent, so from 0 it lands
    // on b at 9.
    hold("a \t\r\n\r\n  b\r\nc");
    int cursor = 1;
    EXPECT_EQ(skipCharSet(&slot, &cursor, ' ', '\t', ' ', '\t'), 3);
    EXPECT_EQ(cursor, 3);
    EXPECT_EQ(skipToNextLine(&slot, 0), 9);  // 'b'
    EXPECT_EQ(skipToNextLine(&slot, 3), 9);  // from a line break straight on
    EXPECT_EQ(skipToNextLine(&slot, 9), 12);
    EXPECT_EQ(skipToNextLine(&slot, 12), 13);  // the end of the text
    EXPECT_EQ(skipToNextLine(&slot, 13), 13);

    hold("[Sec");
    cursor = 1;
    // "Sec" matches the first three letters of "sECTION" before the text ends, so the result is 3
    // and the cursor ends at 4. With no ']' in the text, findSectionBody returns -1.
    EXPECT_EQ(matchNameNoCase(&slot, &cursor, "sECTION"), 3);
    EXPECT_EQ(cursor, 4);
    EXPECT_EQ(findSectionBody(&slot, "sec"), -1);
    hold("[sec]");
    // The body starts just past ']', at offset 5, which is the end of the text. A key search from
    // there finds nothing, and a -1 start stays -1.
    EXPECT_EQ(findSectionBody(&slot, "SEC"), 5);
    EXPECT_EQ(findKeyValue(&slot, 5, "k"), -1);
    EXPECT_EQ(findKeyValue(&slot, -1, "k"), -1);
    hold("[s]k = \t");
    EXPECT_EQ(findKeyValue(&slot, 3, "k"), 8);  // an empty value at the end of the text
}

TEST_F(ScanningPrimitives, CopyValueLineStopsAtTheLineAndTheCapacity) {
    hold("value\r\nnext");
    char destination[8];
    int cursor = 0;
    copyValueLine(&slot, &cursor, destination, sizeof destination);
    EXPECT_STREQ(destination, "value");
    EXPECT_EQ(cursor, 5);
    cursor = 0;
    // With capacity 4, only "val" and its zero fit. The cursor still moves to the CR at 5, so the
    // rest of the line is passed over.
    copyValueLine(&slot, &cursor, destination, 4);
    EXPECT_STREQ(destination, "val");
    EXPECT_EQ(cursor, 5);
    cursor = 7;
    copyValueLine(&slot, &cursor, destination, sizeof destination);
    EXPECT_STREQ(destination, "next");
    EXPECT_EQ(toLowerAscii('Q'), 'q');
    EXPECT_EQ(toLowerAscii('['), '[');
    // Only 'A' to 'Z' fold. Punctuation and bytes above 127, such as 0xC9, come back unchanged.
    EXPECT_EQ(toLowerAscii(0xC9), 0xC9);
}

}  // namespace
