// Palette indices to byte channels, 1:1. Each entry in use is first arranged as the destination
// pixel's bytes, so that a pixel costs one table look-up and one store, or, where the processor
// permutes bytes across whole tables, a vector of indices costs a few permutes a byte plane.
#include "support/image/pixel_transfer/palette.h"

#include <bit>
#include <cstring>

#include "support/image/pixel_transfer/vector_path.h"

namespace pocketlaunch::detail {

PaletteExpand::PaletteExpand(const unsigned char* palette, int highestIndex,
                             ByteChannelOrder destination, bool backward)
    : table_{destination.bytesPerPixel, backward, 0, {}, {}} {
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
        for (int b = 0; b < 3; ++b) {
            table_.bytePlanes[b][index] =
                static_cast<unsigned char>(table_.entries[index] >> (8 * b));
        }
    }
}

int PaletteExpand::highestIndex(const unsigned char* indices, std::int64_t count) {
    unsigned char highest = 0;
    for (std::int64_t i = 0; i < count; ++i) highest = indices[i] > highest ? indices[i] : highest;
    return highest;
}

namespace {

// Each entry leaves as a 4-byte store whose last byte the next pixel's store overwrites, so only
// a row's last pixel is stored exactly; eight indices come from one 8-byte load. `Step` walks the
// indices either way.
template <int Step>
void lookUpThreeBytes(unsigned char* out, const unsigned char* index, std::int64_t count,
                      const std::uint32_t* entries) {
    std::int64_t i = 0;
    for (; i + 9 <= count; i += 8, index += 8 * Step, out += 24) {
        std::uint64_t indices;
        std::memcpy(&indices, Step > 0 ? index : index - 7, sizeof indices);
        for (int k = 0; k < 8; ++k) {
            const int shift = 8 * (Step > 0 ? k : 7 - k);
            std::memcpy(out + 3 * k, &entries[(indices >> shift) & 0xFF], 4);
        }
    }
    for (; i + 1 < count; ++i, index += Step, out += 3) std::memcpy(out, &entries[*index], 4);
    if (i < count) std::memcpy(out, &entries[*index], 3);
}

}  // namespace

void PaletteExpand::convertRow(unsigned char* destination, const unsigned char* source,
                               std::int64_t count) const {
    const int bytes = table_.destinationBytes;
    if (const RowKernels* kernels = vectorKernels();
        bytes == 3 && kernels != nullptr && kernels->expandPalette != nullptr) {
        kernels->expandPalette(table_, destination, source, count);
        return;
    }
    // Otherwise a table look-up a pixel: gathers are no faster than this.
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
