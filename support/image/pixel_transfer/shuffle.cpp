// Byte-channel to byte-channel rows, 1:1: a byte shuffle, four pixels per vector group.
#include "support/image/pixel_transfer/shuffle.h"

#include <algorithm>
#include <cstring>

#include "support/image/pixel_transfer/simd.h"
#include "support/image/pixel_transfer/vector_path.h"

namespace pocketlaunch::detail {

namespace {

bool sameOrder(const ByteChannelOrder& a, const ByteChannelOrder& b) {
    return a.bytesPerPixel == b.bytesPerPixel && a.offsets[0] == b.offsets[0] &&
           a.offsets[1] == b.offsets[1] && a.offsets[2] == b.offsets[2];
}

// The shuffle of four pixels spread over a block of 32 pixels: group g of the block reads source
// group g, or 7 - g backward. Each 32-byte destination vector reads one 64-byte window of the
// block's source bytes, which its 11 pixels never overflow.
void setWideOrder(ShuffleOrder& order) {
    const int blockBytes = 32 * order.sourceBytes;
    for (int k = 0; k < 3; ++k) {
        int from[32];
        for (int j = 0; j < 32; ++j) {
            const int at = 32 * k + j;
            const int pixel = at / 3;
            const int group = order.backward ? 7 - pixel / 4 : pixel / 4;
            from[j] = group * 4 * order.sourceBytes + order.order[pixel % 4 * 3 + at % 3];
        }
        // A window on a 32-byte boundary where one covers the bytes: its loads split fewer cache
        // lines.
        const int lowest = *std::min_element(from, from + 32);
        const int highest = *std::max_element(from, from + 32);
        const int aligned = lowest / 32 * 32;
        const int window = highest < aligned + 64 && aligned + 64 <= blockBytes
                               ? aligned
                               : std::min(lowest, blockBytes - 64);
        order.wideWindow[k] = window;
        for (int j = 0; j < 32; ++j) {
            order.wideOrder[k][j] = static_cast<unsigned char>(from[j] - window);
        }
    }
}

}  // namespace

ByteShuffle::ByteShuffle(ByteChannelOrder source, ByteChannelOrder destination, bool backward)
    : source_(source),
      destination_(destination),
      plainCopy_(!backward && source.bytesPerPixel == 3 && sameOrder(source, destination)),
      order_{source.bytesPerPixel, destination.bytesPerPixel, backward, {}, {}, {}, {}} {
    std::memset(order_.order, kShuffleZero, sizeof order_.order);
    std::memset(order_.keep, 0xFF, sizeof order_.keep);
    for (int t = 0; t < 4; ++t) {
        const int from = backward ? 3 - t : t;
        for (int c = 0; c < 3; ++c) {
            const int at = t * destination.bytesPerPixel + destination.offsets[c];
            order_.order[at] =
                static_cast<unsigned char>(from * source.bytesPerPixel + source.offsets[c]);
            order_.keep[at] = 0;
        }
    }
    if (destination.bytesPerPixel == 3) setWideOrder(order_);
}

void ByteShuffle::convertPixels(unsigned char* destination, const unsigned char* source,
                                std::int64_t first, std::int64_t end, std::int64_t count) const {
    for (std::int64_t i = first; i < end; ++i) {
        const std::int64_t from = order_.backward ? count - 1 - i : i;
        const unsigned char* in = source + from * source_.bytesPerPixel;
        unsigned char* out = destination + i * destination_.bytesPerPixel;
        for (int c = 0; c < 3; ++c) out[destination_.offsets[c]] = in[source_.offsets[c]];
    }
}

void ByteShuffle::convertRow(unsigned char* destination, const unsigned char* source,
                             std::int64_t count) const {
    if (plainCopy_) {
        std::memcpy(destination, source, static_cast<std::size_t>(count) * 3);
        return;
    }
    PixelSpan vector{0, 0};
    if (const RowKernels* kernels = vectorKernels()) {
        vector = kernels->shuffle(order_, destination, source, count);
    }
    // The vector stores may spill past their pixels, never before them: the pixels after the
    // vector span are written last.
    convertPixels(destination, source, 0, vector.first, count);
    convertPixels(destination, source, vector.end, count, count);
}

}  // namespace pocketlaunch::detail
