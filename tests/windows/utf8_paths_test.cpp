// Narrow paths on Windows are UTF-8: a name reaches the system as the letters it spells, and text
// that is not UTF-8 is refused, never read as the name of another file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/files/file_access.h"
#include "support/files/paths.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class Utf8Paths : public SettingsTest {
  protected:
    // The host path of a file in the test's folder, from the UTF-16 name the system shows.
    fs::path hostPath(const std::wstring& file) const { return fs::path(folder()) / file; }

    std::string hostContent(const std::wstring& file) const {
        std::ifstream in(hostPath(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

struct Name {
    const char* utf8;
    const wchar_t* wide;
};

// Latin, Cyrillic and CJK letters, an en dash, and a letter outside the 16-bit range.
const Name kNames[] = {
    {"Caf\xC3\xA9.ini", L"Caf\u00E9.ini"},
    {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.ini", L"\u0418\u0433\u0440\u0430.ini"},
    {"\xE6\xB8\xB8\xE6\x88\x8F.ini", L"\u6E38\u620F.ini"},
    {"a \xE2\x80\x93 b.ini", L"a \u2013 b.ini"},
    {"\xF0\x9F\x8E\xAE.ini", L"\U0001F3AE.ini"},
};

TEST_F(Utf8Paths, NameTheFileTheirLettersSpell) {
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.utf8);
        std::string file = name(n.utf8);
        ASSERT_EQ(writeWholeFile(file.c_str(), "[s]\r\n", 5), 5);
        EXPECT_EQ(hostContent(n.wide), "[s]\r\n");
        ASSERT_GT(setSetting(file.c_str(), "s", "k", "v"), 0);
        EXPECT_EQ(hostContent(n.wide), "[s]\r\nk=v\r\n");
        unsigned char* data = nullptr;
        EXPECT_EQ(readWholeFile(file.c_str(), &data), 10);
        std::free(data);
        std::error_code error;
        fs::remove(hostPath(n.wide), error);
    }
    EXPECT_EQ(folderEntries(), Strings{});
}

TEST_F(Utf8Paths, TextThatIsNotUtf8NamesNoFile) {
    // Widened byte by byte, the Latin-1 "\xE9.ini" would be this file.
    std::ofstream(hostPath(L"\u00E9.ini"), std::ios::binary) << "[s]\r\nk=old\r\n";
    const char* notUtf8[] = {
        "\xE9.ini",                  // a Latin-1 letter
        "\x80.ini",                  // a continuation byte alone
        "\xC3.ini",                  // a cut sequence
        "\xC0\xAF.ini",              // an overlong slash
        "\xE0\x80\xAE\xE0\x80\xAE",  // overlong dots
        "\xED\xA0\x80.ini",          // a surrogate
        "\xF4\x90\x80\x80.ini",      // past U+10FFFF
    };
    for (const char* bad : notUtf8) {
        SCOPED_TRACE(testing::PrintToString(bad));
        std::string file = name(bad);
        EXPECT_EQ(openFile(file.c_str(), kOpenRead), nullptr);
        EXPECT_EQ(openFile(file.c_str(), kOpenWrite), nullptr);
        EXPECT_EQ(writeWholeFile(file.c_str(), "new", 3), 0);
        EXPECT_EQ(setSetting(file.c_str(), "s", "k", "new"), 0);
        EXPECT_EQ(programFolderPathW(bad)[0], 0);
    }
    EXPECT_EQ(hostContent(L"\u00E9.ini"), "[s]\r\nk=old\r\n");
    EXPECT_EQ(folderEntries(), Strings{"\xC3\xA9.ini"});
}

TEST(Utf8ProgramFolderPath, JoinsTheUtf16FormOfTheName) {
    std::wstring expected = std::wstring(programFolderW()) + L"\\\u6E38\u620F \u2013 \u00E9.dat";
    EXPECT_EQ(
        std::wstring(programFolderPathW("\xE6\xB8\xB8\xE6\x88\x8F \xE2\x80\x93 \xC3\xA9.dat")),
        expected);
}

}  // namespace
