// Palette indices to byte channels, 1:1. Each entry in use is first arranged as the destination
// pixel's bytes, so that a pixel costs one table look-up and a share of a wide store.
#include "support/image/pixel_transfer/palette.h"

#include <bit>
#include <cstring>

namespace pocketlaunch::detail {

PaletteExpand::PaletteExpand(const unsigned char* palette, int highestIndex,
                             ByteChannelOrder destination, bool backward)
    : table_{destination.bytesPerPixel, backward, 0, {}} {
    std::uint32_t written = 0;
    for (int c = 0; c < 3; ++c) written |= std::uint32_t{0xFF} << (8 * destination.offsets[c]);
    table_.keep = ~written;
    // Only the entries up to the highest index in use are read: the table may be shorter than
    // 256 entries.
    for (int index = 0; index <= highestIndex; ++index) {
        const unsigned char* entry = palette + 3 * index;
        table_.entries[index] = std::uint32_t{entry[2]} << (8 * destination.offsets[0]) |
                                std::uint32_t{entry[1]} << (8 * destination.offsets[1]) |
                                std::uint32_t{entry[0]} << (8 * destination.offsets[2]);
    }
}

int PaletteExpand::highestIndex(const unsigned char* indices, std::int64_t count) {
    unsigned char highest = 0;
    for (std::int64_t i = 0; i < count; ++i) highest = indices[i] > highest ? indices[i] : highest;
    return highest;
}

namespace {

// Eight 3-byte pixels leave as three 8-byte stores; `Step` walks the indices either way.
template <int Step>
void lookUpThreeBytes(unsigned char* out, const unsigned char* index, std::int64_t count,
                      const std::uint32_t* entries) {
    std::int64_t i = 0;
    for (; i + 8 <= count; i += 8, index += 8 * Step, out += 24) {
        std::uint64_t e[8];
        for (int k = 0; k < 8; ++k) e[k] = entries[index[k * Step]];
        // Word by word: one copy of all three could be read back through the stack.
        const std::uint64_t first = e[0] | e[1] << 24 | e[2] << 48;
        const std::uint64_t second = e[2] >> 16 | e[3] << 8 | e[4] << 32 | e[5] << 56;
        const std::uint64_t third = e[5] >> 8 | e[6] << 16 | e[7] << 40;
        std::memcpy(out, &first, 8);
        std::memcpy(out + 8, &second, 8);
        std::memcpy(out + 16, &third, 8);
    }
    for (; i < count; ++i, index += Step, out += 3) std::memcpy(out, &entries[*index], 3);
}

}  // namespace

void PaletteExpand::convertRow(unsigned char* destination, const unsigned char* source,
                               std::int64_t count) const {
    // A table look-up a pixel: no vector instruction set here gathers faster than this.
    const int bytes = table_.destinationBytes;
    const bool backward = table_.backward;
    const unsigned char* index = backward ? source + count - 1 : source;
    if constexpr (std::endian::native == std::endian::little) {
        if (bytes == 3) {
            if (backward) {
                lookUpThreeBytes<-1>(destination, index, count, table_.entries);
            } else {
                lookUpThreeBytes<1>(destination, index, count, table_.entries);
            }
            return;
        }
    }
    const std::int64_t step = backward ? -1 : 1;
    unsigned char* out = destination;
    for (std::int64_t i = 0; i < count; ++i, index += step, out += bytes) {
        std::uint32_t word = 0;
        for (int b = 0; b < bytes; ++b) word |= std::uint32_t{out[b]} << (8 * b);
        word = (word & table_.keep) | table_.entries[*index];
        for (int b = 0; b < bytes; ++b) out[b] = static_cast<unsigned char>(word >> (8 * b));
    }
}

}  // namespace pocketlaunch::detail
