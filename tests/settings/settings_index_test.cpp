#include "support/settings/settings_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"

namespace {

using pocketlaunch::detail::dropSettingsIndex;
using pocketlaunch::detail::indexSettingsText;

// A slot over text with its index, and the same text without one, which the reads scan.
struct IndexedText {
    explicit IndexedText(const std::string& bytes) : text(bytes.begin(), bytes.end()) {
        indexed.text = text.data();
        indexed.size = static_cast<int>(text.size());
        scanned = indexed;
        indexSettingsText(&indexed);
    }
    ~IndexedText() { dropSettingsIndex(&indexed); }
    IndexedText(const IndexedText&) = delete;
    IndexedText& operator=(const IndexedText&) = delete;

    // Every answer for section, and for key from every position a body could start at.
    void expectSameAnswers(const std::string& section, const std::string& key) const {
        // Built by appending: GCC 12 warns falsely on "literal" + std::string.
        std::string trace = "text \"";
        trace.append(text.begin(), text.end());
        trace += "\" section \"";
        trace += section;
        trace += "\" key \"";
        trace += key;
        trace += '"';
        SCOPED_TRACE(trace);
        EXPECT_EQ(findSectionBody(&indexed, section.c_str()),
                  findSectionBody(&scanned, section.c_str()));
        for (int body = 0; body <= indexed.size; ++body) {
            ASSERT_EQ(findKeyValue(&indexed, body, key.c_str()),
                      findKeyValue(&scanned, body, key.c_str()))
                << "body at " << body;
        }
    }

    std::vector<unsigned char> text;
    SettingsSlot indexed{};
    SettingsSlot scanned{};
};

// The quirks of the scan, each asked with names that do and do not match it.
TEST(SettingsIndex, AnswersAsTheScanOnEveryQuirk) {
    const char* texts[] = {
        "[SEC]\r\nKEY=v\r\n",
        "[ sec ]\r\n k \t= \t v  \r\n",
        "[s]\r\nk = == v=w\r\nk=2\r\n",
        "[s]\r\na=1\r\n[S]\r\nk=2\r\n",
        "k=0\r\n[s]\r\na=1\r\n",
        "[s] k=1\r\nz=2\r\n",
        "[s][t]\r\nk=1\r\n",
        "[s]\r\n[k=2\r\n",
        "[a]b]\r\nk=1\r\n[a\nb]\nk=2\n",
        "[a\r\nb] k=3\r\n[b]\r\nk=4",
        "[t]\ra=0\r[s]\rz=1\rk=v\r",
        "\xEF\xBB\xBF[s]\r\nk=v\r\n",
        "[s]\r\nk y=v\r\nky=w\r\n=e\r\n",
        "[s]\r\nk =",
        "[s]\r\nke",
        "[]\r\n=x\r\n",
        "[\xC9T\xC9]\r\nk=v\r\n",
        "",
    };
    const char* sections[] = {"sec", "SEC",  " sec ",  "s", "S", "t", "a",
                              "a]b", "a\nb", "a\r\nb", "b", "",  "x", "\xC9t\xC9"};
    const char* keys[] = {"key", "k", "K", "k ", " k", "k y", "ky", "", "k=", "a", "z", "ke"};
    for (const char* text : texts) {
        IndexedText indexed(text);
        for (const char* section : sections) {
            for (const char* key : keys) indexed.expectSameAnswers(section, key);
        }
    }
}

// Random texts of the bytes the format gives a meaning to, asked random names of those bytes
// and the names their lines hold.
TEST(SettingsIndex, AnswersAsTheScanOnRandomTexts) {
    const char alphabet[] = "[]= \t\r\naAb";
    std::uint32_t state = 12345;
    auto next = [&state](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    auto randomText = [&](std::uint32_t longest) {
        std::string text(next(longest + 1), ' ');
        for (char& c : text) c = alphabet[next(sizeof alphabet - 1)];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text = randomText(40);
        IndexedText indexed(text);
        for (int ask = 0; ask < 6; ++ask) {
            // A piece of the text is a likely name; a random one tries the rest.
            std::size_t from = next(static_cast<std::uint32_t>(text.size() + 1));
            std::string piece = text.substr(from, next(5));
            indexed.expectSameAnswers(ask % 2 == 0 ? piece : randomText(4), randomText(3));
            indexed.expectSameAnswers(randomText(3), piece);
        }
    }
}

using SettingsIndexedReads = SettingsTest;

// The index goes with the text it was made over: every way the text changes reads the new one.
TEST_F(SettingsIndexedReads, ReadsFollowEachChangeOfTheText) {
    std::string file = fileWith("a.ini", "[s]\r\nk=1\r\n");
    EXPECT_STREQ(getSetting(file.c_str(), "s", "k"), "1");

    ASSERT_GT(setSetting(file.c_str(), "s", "k", "2"), 0);
    EXPECT_STREQ(getSetting(file.c_str(), "s", "k"), "2");
    ASSERT_GT(setSetting(file.c_str(), "t", "n", "3"), 0);
    EXPECT_STREQ(getSetting(file.c_str(), "t", "n"), "3");

    // Another program rewrites the file; the next write takes its bytes first.
    {
        std::ofstream out(path("a.ini"), std::ios::binary | std::ios::trunc);
        out << "[u]\r\nm=4\r\n[s]\r\nk=5\r\n";
    }
    ASSERT_GT(setSetting(file.c_str(), "u", "o", "6"), 0);
    EXPECT_STREQ(getSetting(file.c_str(), "s", "k"), "5");
    EXPECT_STREQ(getSetting(file.c_str(), "u", "m"), "4");
    EXPECT_EQ(getSetting(file.c_str(), "t", "n"), noSectionText);

    SettingsSlot* slot = findSettingsSlot(file.c_str());
    ASSERT_NE(slot, nullptr);
    const char spliced[] = "[v]\r\np=7\r\n";
    ASSERT_TRUE(spliceSettingsText(slot, 0, spliced, sizeof spliced - 1, slot->text, slot->size));
    EXPECT_STREQ(getSetting(file.c_str(), "v", "p"), "7");

    clearSettingsFile(file.c_str());
    EXPECT_EQ(getSetting(file.c_str(), "s", "k"), noSectionText);
    releaseSettingsCache();
    EXPECT_EQ(getSetting(file.c_str(), "s", "k"), noSectionText);
}

}  // namespace
