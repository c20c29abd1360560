// Palette indices to byte channels, 1:1. Each entry in use is first arranged as the destination
// pixel's bytes, so that a pixel costs one table look-up and a share of a wide store.
#include "support/image/pixel_transfer/palette.h"

#include <bit>
#include <cstring>

#include "support/image/pixel_transfer/vector_path.h"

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

void PaletteExpand::convertRow(unsigned char* destination, const unsigned char* source,
                               std::int64_t count) const {
    std::int64_t done = 0;
    const RowKernels* kernels = vectorKernels();
    if (kernels != nullptr && kernels->expandPalette != nullptr) {
        done = kernels->expandPalette(table_, destination, source, count);
    }
    lookUpPixels(destination, source, done, count);
}

// Destination pixels [first, count) of the row.
void PaletteExpand::lookUpPixels(unsigned char* destination, const unsigned char* source,
                                 std::int64_t first, std::int64_t count) const {
    const int bytes = table_.destinationBytes;
    const std::int64_t step = table_.backward ? -1 : 1;
    const unsigned char* index = table_.backward ? source + count - 1 - first : source + first;
    unsigned char* out = destination + first * bytes;
    const std::uint32_t* entries = table_.entries;
    if constexpr (std::endian::native == std::endian::little) {
        if (bytes == 3) {
            // Four 3-byte pixels leave as one 8-byte and one 4-byte store.
            std::int64_t i = first;
            for (; i + 4 <= count; i += 4, index += 4 * step, out += 12) {
                const std::uint64_t e0 = entries[index[0]];
                const std::uint64_t e1 = entries[index[step]];
                const std::uint64_t e2 = entries[index[2 * step]];
                const std::uint32_t e3 = entries[index[3 * step]];
                const std::uint64_t low = e0 | e1 << 24 | e2 << 48;
                const std::uint32_t high = static_cast<std::uint32_t>(e2 >> 16) | e3 << 8;
                std::memcpy(out, &low, sizeof low);
                std::memcpy(out + 8, &high, sizeof high);
            }
            for (; i < count; ++i, index += step, out += 3) std::memcpy(out, &entries[*index], 3);
            return;
        }
    }
    for (std::int64_t i = first; i < count; ++i, index += step, out += bytes) {
        std::uint32_t word = 0;
        for (int b = 0; b < bytes; ++b) word |= std::uint32_t{out[b]} << (8 * b);
        word = (word & table_.keep) | entries[*index];
        for (int b = 0; b < bytes; ++b) out[b] = static_cast<unsigned char>(word >> (8 * b));
    }
}

}  // namespace pocketlaunch::detail
