// What a save promises on every platform: writers in several processes at once, links, files
// that may not be written, writers killed at any moment and readers beside writers. Written only
// against the public settings calls and the host system calls of the test support; what only
// one platform has stays in that platform's tests.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/host_system.h"

namespace {

using Strings = std::vector<std::string>;
using SettingsSaveContract = SettingsTest;

const std::string kOldText = "[s]\r\nk=1\r\n; " + std::string(5000, 'o') + "\r\n";
const std::string kSavedText = "[s]\r\nk=2\r\n; " + std::string(5000, 'o') + "\r\n";

// A probe program beside this test, in the same program folder.
std::string probe(const std::string& name) {
#ifdef _WIN32
    return executableFolder() + "\\" + name + ".exe";
#else
    return executableFolder() + "/" + name;
#endif
}

HostProgram startWriter(const std::string& file, const std::string& section, long rounds,
                        std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {file, section, std::to_string(rounds)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return startHostProgram(probe("settings_writer_probe"), arguments);
}

std::string writerSection(int writer) {
    return "writer" + std::to_string(writer);
}

// Writers in processes of their own, each saving its own keys through one of the file's names
// at the same time: every key whose save was acknowledged is in the file.
TEST_F(SettingsSaveContract, WritersAtOnceLoseNoAcknowledgedKey) {
    constexpr int kKeys = 50;
    for (bool linked : {false, true}) {
        for (int writers = 2; writers <= 4; ++writers) {
            SCOPED_TRACE(std::to_string(writers) + (linked ? " writers, two names" : " writers"));
            std::string first = numberedFile(linked ? "linked" : "single", writers);
            std::string names[2] = {fileWith(first, "[start]\r\n"), name(first + ".2")};
            if (linked) {
                ASSERT_TRUE(makeHardLink(path(first), path(first + ".2")));
            }
            std::vector<HostProgram> started;
            for (int writer = 0; writer < writers; ++writer) {
                started.push_back(
                    startWriter(names[linked ? writer % 2 : 0], writerSection(writer), kKeys));
                ASSERT_TRUE(started.back().valid());
            }
            for (HostProgram writer : started) {
                EXPECT_EQ(waitForHostProgram(writer), 0) << "a save was never acknowledged";
            }
            releaseSettingsCache();
            int lost = 0;
            for (int writer = 0; writer < writers; ++writer) {
                for (int key = 0; key < kKeys; ++key) {
                    std::string keyName = "key" + std::to_string(key);
                    if (getSetting(names[0].c_str(), writerSection(writer).c_str(),
                                   keyName.c_str()) != std::to_string(key)) {
                        ++lost;
                    }
                }
            }
            EXPECT_EQ(lost, 0);
            if (linked) {
                EXPECT_EQ(linkCount(path(first)), 2u);
            }
        }
    }
    EXPECT_EQ(folderEntries(), (Strings{"linked2.ini", "linked2.ini.2", "linked3.ini",
                                        "linked3.ini.2", "linked4.ini", "linked4.ini.2",
                                        "single2.ini", "single3.ini", "single4.ini"}));
}

// Eight writers through the two names of a file, rewritten in place, and two readers: each takes
// its turn within the bound, so no save and no load is ever refused.
TEST_F(SettingsSaveContract, EveryWriterAndReaderGetsItsTurn) {
    constexpr int kWriters = 8;
    constexpr int kReaders = 2;
    constexpr int kKeys = 50;
    std::string names[2] = {fileWith("linked.ini", "[start]\r\n"), name("linked.ini.2")};
    ASSERT_TRUE(makeHardLink(path("linked.ini"), path("linked.ini.2")));
    std::vector<HostProgram> started;
    for (int writer = 0; writer < kWriters; ++writer) {
        // One try: a refused save fails the writer.
        started.push_back(startWriter(names[writer % 2], writerSection(writer), kKeys, {"1"}));
        ASSERT_TRUE(started.back().valid());
    }
    for (int reader = 0; reader < kReaders; ++reader) {
        started.push_back(startHostProgram(probe("settings_reader_probe"),
                                           {names[reader % 2], std::to_string(4 * kKeys)}));
        ASSERT_TRUE(started.back().valid());
    }
    for (HostProgram program : started) {
        EXPECT_EQ(waitForHostProgram(program), 0) << "a save or a load was refused";
    }
    releaseSettingsCache();
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int key = 0; key < kKeys; ++key) {
            EXPECT_EQ(getSetting(names[0].c_str(), writerSection(writer).c_str(),
                                 ("key" + std::to_string(key)).c_str()),
                      std::to_string(key));
        }
    }
    EXPECT_EQ(linkCount(path("linked.ini")), 2u);
    EXPECT_EQ(folderEntries(), (Strings{"linked.ini", "linked.ini.2"}));
}

TEST_F(SettingsSaveContract, ASaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    fileWith("target.ini", kOldText);
    SymbolicLink link(path("link.ini"), "target.ini");
    if (!link.missing().empty()) GTEST_SKIP() << link.missing();
    bool wasLink = isSymbolicLink(path("link.ini"));
    for (int key = 0; key < 20; ++key) {
        ASSERT_GT(setSettingInt(name("link.ini").c_str(), "keys", std::to_string(key).c_str(), key),
                  0);
    }
    releaseSettingsCache();
    for (int key = 0; key < 20; ++key) {
        EXPECT_EQ(getSetting(name("target.ini").c_str(), "keys", std::to_string(key).c_str()),
                  std::to_string(key));
    }
    EXPECT_EQ(isSymbolicLink(path("link.ini")), wasLink);
    EXPECT_EQ(readHostFile(path("link.ini")), readHostFile(path("target.ini")));
    EXPECT_EQ(folderEntries(), (Strings{"link.ini", "target.ini"}));
}

TEST_F(SettingsSaveContract, EveryHardLinkSeesTheSavedTextAndTheLinksStay) {
    std::string file = fileWith("linked.ini", kOldText);
    ASSERT_TRUE(makeHardLink(path("linked.ini"), path("other-name.ini")));
    ASSERT_GT(setSetting(file.c_str(), "s", "k", "2"), 0);
    EXPECT_EQ(readHostFile(path("linked.ini")), kSavedText);
    EXPECT_EQ(readHostFile(path("other-name.ini")), kSavedText);
    EXPECT_EQ(linkCount(path("linked.ini")), 2u);
    EXPECT_EQ(folderEntries(), (Strings{"linked.ini", "other-name.ini"}));
}

TEST_F(SettingsSaveContract, AFileThatMayNotBeWrittenKeepsItsBytesAndTheSaveFails) {
    std::string file = fileWith("locked.ini", kOldText);
    {
        WritingDenied denied(path("locked.ini"));
        if (!denied.missing().empty()) GTEST_SKIP() << denied.missing();
        EXPECT_EQ(setSetting(file.c_str(), "s", "k", "2"), 0);
    }
    EXPECT_EQ(readHostFile(path("locked.ini")), kOldText);
    EXPECT_EQ(folderEntries(), Strings{"locked.ini"});
}

// A text the writer probe, or the tests here, save into a file that starts as section s and a
// long comment: the section's header, keys with numbers, and the comment whole at the end.
bool wholeText(const std::string& text, const std::string& comment) {
    if (!text.starts_with("[s]\r\n") || !text.ends_with(comment)) return false;
    std::istringstream lines(text.substr(5, text.size() - 5 - comment.size()));
    for (std::string line; std::getline(lines, line);) {
        std::size_t equals = line.find('=');
        bool keyLine = equals != std::string::npos && line.ends_with('\r') &&
                       line.find_first_not_of("0123456789", equals + 1) == line.size() - 1;
        if (!keyLine) return false;
    }
    return true;
}

// A writer killed at random moments of its saves of a large file: each time a reader finds the
// file whole, with either text, and once the next save is done nothing lies beside it. With a
// second name the saves are rewrites in place.
TEST_F(SettingsSaveContract, AWriterKilledAtRandomMomentsLeavesAWholeFile) {
    constexpr int kKills = 20;
    const std::string comment = "; " + std::string(2'000'000, 'b') + "\r\n";
    std::mt19937 random(20);
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "two names" : "one name");
        std::string file = linked ? "linked.ini" : "single.ini";
        std::string library = fileWith(file, "[s]\r\n" + comment);
        if (linked) {
            ASSERT_TRUE(makeHardLink(path(file), path("second-name.ini")));
        }
        for (int kill = 0; kill < kKills; ++kill) {
            HostProgram writer = startWriter(library, "s", 1'000'000);
            ASSERT_TRUE(writer.valid());
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 400)(random)));
            killHostProgram(writer);
            releaseSettingsCache();
            getSetting(library.c_str(), "s", "key0");
            std::string text = readHostFile(path(file));
            ASSERT_TRUE(wholeText(text, comment))
                << "after kill " << kill << ": " << text.substr(0, 100);
        }
        releaseSettingsCache();
        ASSERT_GT(setSetting(library.c_str(), "s", "last", "1"), 0);
        std::string text = readHostFile(path(file));
        EXPECT_TRUE(text.starts_with("[s]\r\nlast=1\r\n")) << text.substr(0, 100);
        EXPECT_TRUE(wholeText(text, comment));
        if (linked) {
            EXPECT_EQ(readHostFile(path("second-name.ini")), text);
        }
        Strings expected =
            linked ? Strings{"linked.ini", "second-name.ini", "single.ini"} : Strings{"single.ini"};
        EXPECT_EQ(folderEntries(), expected);
    }
}

// Readers in this process read the file again and again while writers save it: every text read
// is whole, its first section and its last there, in order, with what they hold.
TEST_F(SettingsSaveContract, AReaderBesideWritersNeverGetsACutText) {
    constexpr int kWriters = 2;
    // The sections, as listSettingSections lists them.
    constexpr char kSections[] = "begin\0writer0\0writer1\0end\0";
    const std::string filler = "; " + std::string(100'000, 'f') + "\r\n";
    const std::string start =
        "[begin]\r\nfirst=yes\r\n[writer0]\r\n[writer1]\r\n" + filler + "[end]\r\nlast=yes\r\n";
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "two names" : "one name");
        std::string file = linked ? "linked.ini" : "single.ini";
        std::string library = fileWith(file, start);
        if (linked) {
            ASSERT_TRUE(makeHardLink(path(file), path("second-name.ini")));
        }
        std::string writerName = linked ? name("second-name.ini") : library;
        std::vector<HostProgram> writers;
        for (int writer = 0; writer < kWriters; ++writer) {
            writers.push_back(startWriter(writerName, writerSection(writer), 200));
            ASSERT_TRUE(writers.back().valid());
        }
        int reads = 0;
        int cut = 0;
        auto writing = [&writers] {
            for (HostProgram writer : writers) {
                if (hostProgramRunning(writer)) return true;
            }
            return false;
        };
        while (reads == 0 || writing()) {
            releaseSettingsCache();
            char sections[256] = {};
            listSettingSections(library.c_str(), sections);
            bool whole =
                std::string(getSetting(library.c_str(), "begin", "first")) == "yes" &&
                std::string(getSetting(library.c_str(), "end", "last")) == "yes" &&
                std::string(sections, sizeof kSections) == std::string(kSections, sizeof kSections);
            if (!whole) ++cut;
            ++reads;
        }
        for (HostProgram writer : writers) EXPECT_EQ(waitForHostProgram(writer), 0);
        EXPECT_EQ(cut, 0) << "of " << reads << " reads";
    }
}

}  // namespace
