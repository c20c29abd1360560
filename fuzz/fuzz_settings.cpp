// Settings files from hostile bytes: the input is a file's text, then a sequence of reads and
// writes whose files, sections, keys and values it names. Three files share the two cache
// slots, so files drop out and come back. Whenever a file is cached, the file on disk must hold
// exactly the cached text; a value that was written must read back.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "support/files/file_access.h"
#include "support/settings/settings_cache.h"
#include "support/settings/settings_index.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_store.h"
#include "support/settings/settings_writer.h"

namespace {

constexpr int kFileCount = 3;
constexpr int kMaxOperations = 64;
constexpr std::size_t kMaxName = 1100;
constexpr std::size_t kMaxValue = 1100;
constexpr std::size_t kMaxText = 4096;

const char* fileName(int index) {
    static const std::string names[kFileCount] = {uniqueFileName("settings", "_a.ini"),
                                                  uniqueFileName("settings", "_b.ini"),
                                                  uniqueFileName("settings", "_c.ini")};
    return names[index].c_str();
}

void writeFileText(const char* name, const std::string& text) {
    fuzzCheck(writeWholeFile(name, text.data(), static_cast<int>(text.size())) ==
                  static_cast<int>(text.size()),
              "a settings file could not be written");
}

// The store's promise: a cached file and its cached text hold the same bytes.
void expectDiskHoldsCache(const char* name) {
    const SettingsSlot* slot = findSettingsSlot(name);
    if (slot == nullptr || slot->unreadable) return;
    unsigned char* disk = nullptr;
    int size = readWholeFile(name, &disk);
    bool same = size == slot->size &&
                (size == 0 || std::memcmp(disk, slot->text, static_cast<std::size_t>(size)) == 0);
    std::free(disk);
    fuzzCheck(same, "the file on disk differs from its cached text");
}

// A write that reports success must read back: the store refuses the changes it could not find
// again.
void expectReadsBack(const char* file, const std::string& section, const std::string& key,
                     const std::string& written) {
    std::size_t start = written.find_first_not_of(" \t=");
    std::string expected = start == std::string::npos
                               ? std::string()
                               : written.substr(start, kSettingsValueCapacity - 1);
    const char* value = getSetting(file, section.c_str(), key.c_str());
    fuzzCheck(value != noSectionText, "a section just written is missing");
    fuzzCheck(value != noKeyText, "a key just written is missing");
    fuzzCheck(expected == value, "a value just written reads back otherwise");
}

// The index over a cached text answers as the scan of that text does.
void expectIndexAnswersAsScan(const char* file, const std::string& section,
                              const std::string& key) {
    SettingsSlot* slot = findSettingsSlot(file);
    if (slot == nullptr) return;
    pocketlaunch::detail::indexSettingsText(slot);
    SettingsSlot scanned = *slot;
    scanned.index = nullptr;
    int body = findSectionBody(slot, section.c_str());
    fuzzCheck(body == findSectionBody(&scanned, section.c_str()),
              "the index finds another section than the scan");
    for (int start : {body, 0, body + 1}) {
        fuzzCheck(
            findKeyValue(slot, start, key.c_str()) == findKeyValue(&scanned, start, key.c_str()),
            "the index finds another key than the scan");
    }
}

void expectValueFits(const char* value) {
    fuzzCheck(value != nullptr, "getSetting returned null");
    fuzzCheck(std::strlen(value) < kSettingsValueCapacity, "a value longer than its buffer");
}

// A header as the list must give it, read without the store's own scanning: a line whose
// first byte other than space and tab is [, its name running to the next ], even on a later
// line, or to the end of the text. Lines end at CR or LF.
struct ExpectedSection {
    std::string_view name;
    // Closed by ] on its own line: the reader then finds the name. (The reader goes on to the
    // next line from where a partial match stopped, so a match that ran over a line break may
    // pass the header of a name that holds one.)
    bool readable;
};

std::vector<ExpectedSection> expectedSections(const SettingsSlot* slot) {
    std::vector<ExpectedSection> sections;
    if (slot == nullptr || slot->text == nullptr) return sections;
    std::string_view text(reinterpret_cast<const char*>(slot->text),
                          static_cast<std::size_t>(slot->size));
    for (std::size_t line = 0; line < text.size();) {
        std::size_t first = text.find_first_not_of(" \t", line);
        if (first != std::string_view::npos && text[first] == '[') {
            std::size_t close = text.find(']', first + 1);
            std::string_view name =
                text.substr(first + 1, close == std::string_view::npos ? std::string_view::npos
                                                                       : close - first - 1);
            bool oneLine = name.find_first_of("\r\n") == std::string_view::npos;
            sections.push_back({name, close != std::string_view::npos && oneLine});
        }
        std::size_t lineEnd = text.find_first_of("\r\n", line);
        line = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    }
    return sections;
}

// The list holds those names in file order (an empty name among them too), each readable one
// found by the reader, then one more zero byte, and ends there: one byte less gives an empty
// list and nothing past the capacity.
void listSections(const char* file) {
    std::vector<ExpectedSection> expected =
        expectedSections(pocketlaunch::detail::findOrLoadSettingsFile(file));
    std::size_t capacity = 1;
    for (const ExpectedSection& section : expected) capacity += section.name.size() + 1;
    if (capacity > INT_MAX) return;
    std::vector<char> list(capacity + 1, 1);
    listSettingSections(file, list.data(), static_cast<int>(capacity));

    std::size_t room = 0;
    for (const ExpectedSection& section : expected) {
        const void* end = std::memchr(list.data() + room, 0, capacity - room);
        fuzzCheck(end != nullptr, "the section list ends inside a name");
        std::string listed(static_cast<const char*>(list.data()) + room,
                           static_cast<const char*>(end));
        fuzzCheck(listed == section.name, "a listed section name differs from its header");
        fuzzCheck(!section.readable || getSetting(file, listed.c_str(), "") != noSectionText,
                  "the reader does not find a listed section");
        room += listed.size() + 1;
    }
    fuzzCheck(room < capacity && list[room] == 0, "the section list has no final zero");
    ++room;
    fuzzCheck(room == capacity && list[capacity] == 1,
              "the section list does not end where its room ends");

    if (room > 1) {
        std::fill(list.begin(), list.end(), 1);
        listSettingSections(file, list.data(), static_cast<int>(room - 1));
        fuzzCheck(list[0] == 0 && list[room - 1] == 1, "a list that does not fit is not empty");
    }
}

void runOperation(FuzzInput& input) {
    int operation = input.number(0, 11);
    const char* file = fileName(input.number(0, kFileCount - 1));
    std::string section, key, value;
    if (operation <= 5) {
        section = input.text(kMaxName);
        key = input.text(kMaxName);
    }
    switch (operation) {
        case 0:
            expectValueFits(getSetting(file, section.c_str(), key.c_str()));
            expectIndexAnswersAsScan(file, section, key);
            break;
        case 1:
            (void)getSettingInt(file, section.c_str(), key.c_str());
            break;
        case 2:
            (void)getSettingFloat(file, section.c_str(), key.c_str());
            break;
        case 3:
            value = input.text(kMaxValue);
            if (setSetting(file, section.c_str(), key.c_str(), value.c_str()) > 0) {
                expectReadsBack(file, section, key, value);
            }
            break;
        case 4: {
            int number = input.number(INT32_MIN, INT32_MAX);
            if (setSettingInt(file, section.c_str(), key.c_str(), number) > 0) {
                expectReadsBack(file, section, key, std::to_string(number));
            }
            break;
        }
        case 5: {
            std::uint32_t bits = static_cast<std::uint32_t>(input.number(INT32_MIN, INT32_MAX));
            float number;
            std::memcpy(&number, &bits, sizeof number);
            char formatted[kSettingsValueCapacity];
            std::snprintf(formatted, sizeof formatted, "%f", static_cast<double>(number));
            if (setSettingFloat(file, section.c_str(), key.c_str(), number) > 0) {
                expectReadsBack(file, section, key, formatted);
            }
            break;
        }
        case 6:
            listSections(file);
            break;
        case 7:
            clearSettingsFile(file);
            break;
        case 8:
            (void)discardSettingsFile(file);
            fuzzCheck(findSettingsSlot(file) == nullptr, "a discarded file is still cached");
            break;
        case 9:
            (void)saveSettingsFile(file);
            break;
        case 10:
            // Another program changes a file that is not cached.
            value = input.text(kMaxText);
            if (findSettingsSlot(file) == nullptr) writeFileText(file, value);
            break;
        default:
            releaseSettingsCache();
            fuzzCheck(findSettingsSlot(file) == nullptr, "a released cache still holds a file");
            break;
    }
    for (int i = 0; i < kFileCount; ++i) expectDiskHoldsCache(fileName(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    releaseSettingsCache();
    writeFileText(fileName(0), input.text(kMaxText));
    for (int i = 1; i < kFileCount; ++i) removeProgramFile(fileName(i));
    for (int done = 0; done < kMaxOperations && !input.empty(); ++done) runOperation(input);
    releaseSettingsCache();
    return 0;
}
