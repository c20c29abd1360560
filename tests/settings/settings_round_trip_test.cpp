// Random files and random changes with a fixed seed: after every set, each value set so far
// reads back and the file on disk holds exactly the cached text.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/settings/settings_fixture.h"

namespace {

using SettingsRoundTrip = SettingsTest;

constexpr unsigned kSeed = 20240611;
constexpr int kRounds = 6;
constexpr int kFilesPerRound = 3;
constexpr int kSetsPerRound = 80;

// Names that never stand for one another: no blank at either end, no = or ], no [ first.
const std::vector<std::string> kSections = {"main", "Video Mode", "audio", "net-2", "x"};
const std::vector<std::string> kKeys = {"width", "Full Screen", "v", "vv", "name.1", "k;"};

std::string lowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(toLowerAscii(static_cast<unsigned char>(c)));
    return text;
}

class Generator {
  public:
    explicit Generator(unsigned seed) : random_(seed) {}

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

    // A name in a random mixture of cases.
    std::string anyCase(const std::string& name) {
        std::string result = name;
        for (char& c : result) {
            if (below(2) == 0) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        return result;
    }

    // Any bytes but CR, LF and zero, sometimes long, sometimes starting with blanks or =.
    std::string value() {
        static const std::string kBytes = " \t=;#[]abcXYZ019.\xE9\xFF";
        int length = below(8) == 0 ? below(256) : below(12);
        std::string text;
        for (int i = 0; i < length; ++i) {
            text += kBytes[static_cast<std::size_t>(below(static_cast<int>(kBytes.size())))];
        }
        return text;
    }

    std::string lineEnd() { return pick(std::vector<std::string>{"\r\n", "\n", "\r"}); }

    // A settings text of any shape: headers (some cut off or trailed by text), key lines of
    // the same names, comments, empty and blank lines, other text, mixed line ends.
    std::string file() {
        std::string text;
        int lines = below(14);
        for (int i = 0; i < lines; ++i) {
            std::string blanks = std::string(static_cast<std::size_t>(below(3)), ' ');
            switch (below(7)) {
                case 0:
                case 1:
                    text += blanks + "[" + anyCase(pick(kSections)) + (below(6) ? "]" : "") +
                            (below(4) ? "" : " ;c");
                    break;
                case 2:
                case 3:
                    text += blanks + anyCase(pick(kKeys)) + blanks + "=" + value();
                    break;
                case 4:
                    text += pick(std::vector<std::string>{"; note", "# [x]", "junk line"});
                    break;
                default:
                    text += blanks;
                    break;
            }
            if (i + 1 < lines || below(3) != 0) text += lineEnd();
        }
        return text;
    }

  private:
    std::mt19937 random_;
};

// What a value reads back as: without the blanks and = it starts with.
std::string readBack(const std::string& value) {
    std::string::size_type start = value.find_first_not_of(" \t=");
    return start == std::string::npos ? "" : value.substr(start);
}

TEST_F(SettingsRoundTrip, EverySetReadsBackAndTheFileIsTheCachedText) {
    Generator generate(kSeed);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::string> files;
        for (int i = 0; i < kFilesPerRound; ++i) {
            std::string file = "r" + std::to_string(round) + "_" + std::to_string(i) + ".ini";
            if (generate.below(4) != 0) writeHostFile(path(file), generate.file());
            files.push_back(name(file));
        }
        // file -> lower-case section -> lower-case key -> value read back
        std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> model;
        for (int set = 0; set < kSetsPerRound; ++set) {
            const std::string& file = generate.pick(files);
            std::string section = generate.anyCase(generate.pick(kSections));
            std::string key = generate.anyCase(generate.pick(kKeys));
            std::string value;
            int written;
            switch (generate.below(6)) {
                case 0: {
                    int number = generate.below(200001) - 100000;
                    written = setSettingInt(file.c_str(), section.c_str(), key.c_str(), number);
                    value = std::to_string(number);
                    break;
                }
                case 1: {
                    float number = static_cast<float>(generate.below(20001) - 10000) / 64.0f;
                    char formatted[64];
                    std::snprintf(formatted, sizeof formatted, "%f", static_cast<double>(number));
                    written = setSettingFloat(file.c_str(), section.c_str(), key.c_str(), number);
                    value = formatted;
                    break;
                }
                default:
                    value = generate.value();
                    written = setSetting(file.c_str(), section.c_str(), key.c_str(), value.c_str());
            }
            std::string where = "round " + std::to_string(round) + ", set " + std::to_string(set) +
                                ": " + file + " [" + section + "] " + key;
            ASSERT_GT(written, 0) << where;
            std::string cached = cachedText(file.c_str());
            EXPECT_EQ(written, static_cast<int>(cached.size())) << where;
            EXPECT_EQ(readHostFile(path(file.substr(file.find('/') + 1))), cached) << where;
            model[file][lowerAscii(section)][lowerAscii(key)] = readBack(value);
            for (const auto& [setSection, keys] : model[file]) {
                for (const auto& [setKey, expected] : keys) {
                    ASSERT_EQ(getSetting(file.c_str(), setSection.c_str(), setKey.c_str()),
                              expected)
                        << where << "; reading [" << setSection << "] " << setKey << "\n"
                        << cached;
                }
            }
        }
        // Loaded afresh from disk, every file still gives every value.
        releaseSettingsCache();
        for (const auto& [file, sections] : model) {
            for (const auto& [section, keys] : sections) {
                for (const auto& [key, expected] : keys) {
                    EXPECT_EQ(getSetting(file.c_str(), section.c_str(), key.c_str()), expected)
                        << file << " [" << section << "] " << key;
                }
            }
        }
    }
}

}  // namespace
