#include "support/settings/settings_index.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/files/ascii_case.h"
#include "support/settings/settings_store.h"

namespace pocketlaunch::detail {

struct SettingsIndexEntry {
    std::uint32_t hash;
    int nameStart;
    int nameLength;
    int header;  // a key's header, numbered among the indexed headers; -1 for a header itself
    int answer;  // a header's body start, a key's value start
};

// One block: this record, the entries, the body start of each indexed header (ascending) and
// the hash table of entry numbers (-1 where free).
struct SettingsIndex {
    const unsigned char* text;  // the text it was built over
    int size;
    std::size_t bytes;
    SettingsIndexEntry* entries;
    int* bodyStarts;
    int headerCount;
    int* table;
    std::uint32_t mask;
    int shift;  // 32 less the bits of a table position
};

namespace {

constexpr int kHeaderOfSection = -1;

unsigned char folded(unsigned char byte) {
    return static_cast<unsigned char>(lowerAscii(static_cast<char>(byte)));
}

std::uint32_t hashSeed(int header) {
    return 2166136261u ^ static_cast<std::uint32_t>(header + 1) * 0x9E3779B1u;
}

std::uint32_t hashByte(std::uint32_t hash, unsigned char byte) {
    return (hash ^ folded(byte)) * 16777619u;
}

std::uint32_t hashText(const unsigned char* name, int length, int header) {
    std::uint32_t hash = hashSeed(header);
    for (int i = 0; i < length; ++i) hash = hashByte(hash, name[i]);
    return hash;
}

// The high bits of the hash times a constant pick the place: FNV's low bits mix too little.
std::uint32_t placeOf(std::uint32_t hash, const SettingsIndex* index) {
    return (hash * 2654435769u) >> index->shift;
}

// A name read again is mostly in the same case: equal bytes need no fold.
bool sameFolded(const unsigned char* a, const unsigned char* b, int length) {
    if (std::memcmp(a, b, static_cast<std::size_t>(length)) == 0) return true;
    for (int i = 0; i < length; ++i) {
        if (folded(a[i]) != folded(b[i])) return false;
    }
    return true;
}

// The table place of the entry that holds name under header, or the free place where it would
// go.
std::uint32_t placeFor(const SettingsIndex* index, std::uint32_t hash, int header,
                       const unsigned char* name, int length) {
    std::uint32_t at = placeOf(hash, index);
    for (; index->table[at] >= 0; at = (at + 1) & index->mask) {
        const SettingsIndexEntry& held = index->entries[index->table[at]];
        if (held.hash == hash && held.header == header && held.nameLength == length &&
            sameFolded(index->text + held.nameStart, name, length)) {
            break;
        }
    }
    return at;
}

int skipBlanksAndBreaks(const unsigned char* text, int size, int position) {
    while (position < size &&
           (isSettingsBlank(text[position]) || isSettingsLineBreak(text[position]))) {
        ++position;
    }
    return position;
}

// Calls names.header(nameStart, nameLength, bodyStart) for each header whose ] stands on its
// line, and names.key(header, nameStart, nameLength, valueStart) for each key line of its
// body, in text order, visiting the positions the scan visits for names without line breaks:
// the first non-blank byte of each line, and for a header the first one after its ]. A key line's
// name runs to its first =, without the blanks before it.
template <typename Names>
void walkNames(const unsigned char* text, int size, Names& names) {
    int header = -1;  // the indexed header whose body the lines belong to; -1 outside one
    int headers = 0;
    auto key = [&](int start, int end) {
        const void* equals = std::memchr(text + start, '=', static_cast<std::size_t>(end - start));
        if (equals == nullptr) return;
        int nameEnd = static_cast<int>(static_cast<const unsigned char*>(equals) - text);
        int value = nameEnd;
        while (nameEnd > start && isSettingsBlank(text[nameEnd - 1])) --nameEnd;
        while (value < size && (text[value] == '=' || isSettingsBlank(text[value]))) ++value;
        names.key(header, start, nameEnd - start, value);
    };
    for (int line = skipBlanksAndBreaks(text, size, 0); line < size;
         line = skipBlanksAndBreaks(text, size, settingsLineEnd(text, size, line))) {
        int end = settingsLineEnd(text, size, line);
        if (text[line] != '[') {
            if (header >= 0) key(line, end);
            continue;
        }
        header = -1;
        const void* close =
            std::memchr(text + line + 1, ']', static_cast<std::size_t>(end - line - 1));
        if (close == nullptr) continue;
        int bodyStart = static_cast<int>(static_cast<const unsigned char*>(close) - text) + 1;
        names.header(line + 1, bodyStart - 1 - (line + 1), bodyStart);
        header = headers++;
        int first = bodyStart;
        while (first < end && isSettingsBlank(text[first])) ++first;
        if (first == end) continue;
        // A [ right after the header ends its body at once.
        if (text[first] == '[') {
            header = -1;
        } else {
            key(first, end);
        }
    }
}

struct CountNames {
    int entries = 0;
    int headers = 0;
    void header(int, int, int) {
        ++entries;
        ++headers;
    }
    void key(int, int, int, int) { ++entries; }
};

struct FillIndex {
    SettingsIndex* index;
    int entries = 0;

    // Later entries of a name already held are left out: the first one wins.
    void add(int header, int start, int length, int answer) {
        const unsigned char* name = index->text + start;
        std::uint32_t hash = hashText(name, length, header);
        std::uint32_t at = placeFor(index, hash, header, name, length);
        if (index->table[at] >= 0) return;
        index->entries[entries] = {hash, start, length, header, answer};
        index->table[at] = entries++;
    }
    void header(int start, int length, int bodyStart) {
        add(kHeaderOfSection, start, length, bodyStart);
        index->bodyStarts[index->headerCount++] = bodyStart;
    }
    void key(int header, int start, int length, int valueStart) {
        add(header, start, length, valueStart);
    }
};

const SettingsIndex* currentIndex(const SettingsSlot* slot) {
    if (slot == nullptr || slot->index == nullptr) return nullptr;
    const SettingsIndex* index = slot->index;
    return index->text == slot->text && index->size == slot->size ? index : nullptr;
}

// The answer for name under header, -1 when the text holds none, or kSettingsNotIndexed when
// unheld(byte) is true for a byte of name or, where blankEnd is false, name ends in a blank. No
// name held has such a byte or end, so a name found needs no check.
template <typename Unheld>
int lookUp(const SettingsIndex* index, int header, const char* name, Unheld unheld, bool blankEnd) {
    std::uint32_t hash = hashSeed(header);
    int length = 0;
    for (; name[length] != 0; ++length) {
        hash = hashByte(hash, static_cast<unsigned char>(name[length]));
    }
    const unsigned char* query = reinterpret_cast<const unsigned char*>(name);
    std::uint32_t at = placeFor(index, hash, header, query, length);
    if (index->table[at] >= 0) return index->entries[index->table[at]].answer;
    for (int i = 0; i < length; ++i) {
        if (unheld(query[i])) return kSettingsNotIndexed;
    }
    if (!blankEnd && length > 0 && isSettingsBlank(query[length - 1])) return kSettingsNotIndexed;
    return -1;
}

}  // namespace

void indexSettingsText(SettingsSlot* slot) {
    if (slot == nullptr || currentIndex(slot) != nullptr) return;
    dropSettingsIndex(slot);
    CountNames count;
    walkNames(slot->text, slot->size, count);
    std::size_t tableLength = 2;
    int bits = 1;
    for (; tableLength < 2 * static_cast<std::size_t>(count.entries); ++bits) tableLength *= 2;
    std::size_t bytes = sizeof(SettingsIndex) + count.entries * sizeof(SettingsIndexEntry) +
                        (count.headers + tableLength) * sizeof(int);
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (block == nullptr) return;
    auto* index = reinterpret_cast<SettingsIndex*>(block);
    index->text = slot->text;
    index->size = slot->size;
    index->bytes = bytes;
    index->entries = reinterpret_cast<SettingsIndexEntry*>(block + sizeof(SettingsIndex));
    index->bodyStarts = reinterpret_cast<int*>(index->entries + count.entries);
    index->headerCount = 0;
    index->table = index->bodyStarts + count.headers;
    index->mask = static_cast<std::uint32_t>(tableLength - 1);
    index->shift = 32 - bits;
    std::fill(index->table, index->table + tableLength, -1);
    FillIndex fill{index};
    walkNames(slot->text, slot->size, fill);
    slot->index = index;
}

void dropSettingsIndex(SettingsSlot* slot) {
    std::free(slot->index);
    slot->index = nullptr;
}

int indexedSectionBody(const SettingsSlot* slot, const char* section) {
    const SettingsIndex* index = currentIndex(slot);
    if (index == nullptr) return kSettingsNotIndexed;
    // A ] or a line break in the name lets a match run past the header's first ] or its line.
    return lookUp(
        index, kHeaderOfSection, section,
        [](unsigned char byte) { return isSettingsLineBreak(byte) || byte == ']'; }, true);
}

int indexedKeyValue(const SettingsSlot* slot, int bodyStart, const char* key) {
    const SettingsIndex* index = currentIndex(slot);
    if (index == nullptr) return kSettingsNotIndexed;
    const int* starts = index->bodyStarts;
    const int* end = starts + index->headerCount;
    const int* found = std::lower_bound(starts, end, bodyStart);
    if (found == end || *found != bodyStart) return kSettingsNotIndexed;
    // A key line's name is held up to its first =, without the blanks before it.
    return lookUp(
        index, static_cast<int>(found - starts), key,
        [](unsigned char byte) { return isSettingsLineBreak(byte) || byte == '='; }, false);
}

std::size_t settingsIndexBytes(const SettingsSlot* slot) {
    return slot == nullptr || slot->index == nullptr ? 0 : slot->index->bytes;
}

}  // namespace pocketlaunch::detail
