// Settings files from hostile bytes: the input is a file's text, then a sequence of reads and
// writes whose files, sections, keys and values it names. Three files share the two cache
// slots, so files drop out and come back. Whenever a file is cached, the file on disk must hold
// exactly the cached text; a value that was written must read back.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "support/files/file_access.h"
#include "support/settings/settings_cache.h"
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

void expectValueFits(const char* value) {
    fuzzCheck(value != nullptr, "getSetting returned null");
    fuzzCheck(std::strlen(value) < kSettingsValueCapacity, "a value longer than its buffer");
}

// The room a caller must provide: every header's name (up to the next ], even on a later line)
// with its terminator, and one more zero byte.
std::size_t sectionListRoom(const SettingsSlot* slot) {
    std::size_t room = 1;
    int cursor = 0;
    skipCharSet(slot, &cursor, ' ', '\t', ' ', '\t');
    while (cursor < slot->size) {
        if (slot->text[cursor] == '[') {
            ++cursor;
            const void* close = std::memchr(slot->text + cursor, ']',
                                            static_cast<std::size_t>(slot->size - cursor));
            std::size_t end = close != nullptr
                                  ? static_cast<std::size_t>(
                                        static_cast<const unsigned char*>(close) - slot->text)
                                  : static_cast<std::size_t>(slot->size);
            room += end - static_cast<std::size_t>(cursor) + 1;
        }
        cursor = skipToNextLine(slot, cursor);
    }
    return room;
}

// The list fills exactly that room and ends with an empty name; one byte less gives an empty
// list and nothing past the capacity.
void listSections(const char* file) {
    std::size_t room = sectionListRoom(pocketlaunch::detail::findOrLoadSettingsFile(file));
    if (room > INT_MAX) return;
    char* list = static_cast<char*>(std::malloc(room + 1));
    if (list == nullptr) return;
    std::memset(list, 1, room + 1);
    listSettingSections(file, list, static_cast<int>(room));
    fuzzCheck(list[room - 1] == 0 && list[room] == 1,
              "the section list does not end where its room ends");
    if (room > 1) {
        std::memset(list, 1, room + 1);
        listSettingSections(file, list, static_cast<int>(room - 1));
        fuzzCheck(list[0] == 0 && list[room - 1] == 1, "a list that does not fit is not empty");
    }
    std::free(list);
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
