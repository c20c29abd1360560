// Two-byte packed pixels (5-5-5 and the like) to byte channels, 1:1, eight pixels per vector
// group.
#include "support/image/pixel_transfer/packed.h"

#include <cstring>

#include "support/image/pixel_transfer/simd.h"
#include "support/image/pixel_transfer/vector_path.h"

namespace pocketlaunch::detail {

// Fills the three 2-by-16 byte tables that the vector kernel's expandSteps applies to eight
// pixels: table index 0 covers destination bytes 0-15 and index 1 covers bytes 16-31.
PackedExpand::PackedExpand(const int (&bits)[3], const int (&shifts)[3],
                           ByteChannelOrder destination, bool backward)
    : destination_(destination),
      order_{{bits[0], bits[1], bits[2]},
             {shifts[0], shifts[1], shifts[2]},
             destination.bytesPerPixel,
             backward,
             {},
             {},
             {}} {
    std::memset(order_.fromFirst, kShuffleZero, sizeof order_.fromFirst);
    std::memset(order_.fromSecond, kShuffleZero, sizeof order_.fromSecond);
    // Every lane starts out kept, and only the channel bytes written below are cleared, so a
    // 4-byte destination's fourth byte survives the kernel's merge.
    std::memset(order_.keep, 0xFF, sizeof order_.keep);
    // Lanes after packing: A of pixels 0-7 then B of pixels 0-7 in the first register, C of
    // pixels 0-7 in the second.
    for (int t = 0; t < 8; ++t) {
        // Going backward, the kernel loads a group's eight pixels in ascending address order, so
        // destination pixel t takes the group's pixel 7 - t.
        const int from = backward ? 7 - t : t;
        for (int c = 0; c < 3; ++c) {
            // Example: a 3-byte destination with offsets {2, 1, 0}, t = 5 and c = 0 gives at = 17,
            // which is lane 1 of the second half; going forward it takes ab lane 5, which holds A
            // of pixel 5.
            const int at = t * destination.bytesPerPixel + destination.offsets[c];
            unsigned char& firstLane = order_.fromFirst[at / 16][at % 16];
            unsigned char& secondLane = order_.fromSecond[at / 16][at % 16];
            if (c == 2) {
                secondLane = static_cast<unsigned char>(from);
            } else {
                firstLane = static_cast<unsigned char>(8 * c + from);
            }
            order_.keep[at / 16][at % 16] = 0;
        }
    }
}

void PackedExpand::convertPixels(unsigned char* destination, const unsigned char* source,
                                 std::int64_t first, std::int64_t end, std::int64_t count) const {
    for (std::int64_t i = first; i < end; ++i) {
        const std::int64_t from = order_.backward ? count - 1 - i : i;
        const unsigned word = source[2 * from] | (unsigned{source[2 * from + 1]} << 8);
        unsigned char* out = destination + i * destination_.bytesPerPixel;
        for (int c = 0; c < 3; ++c) {
            const int bits = order_.bits[c];
            // Samples are widened by shifting left, which leaves the low bits zero: a 5-bit sample
            // of 31 becomes 248, not 255.
            const unsigned sample = (word >> order_.shifts[c]) & ((1u << bits) - 1);
            out[destination_.offsets[c]] = static_cast<unsigned char>(sample << (8 - bits));
        }
    }
}

void PackedExpand::convertRow(unsigned char* destination, const unsigned char* source,
                              std::int64_t count) const {
    std::int64_t done = 0;
    if (const RowKernels* kernels = vectorKernels()) {
        done = kernels->expandPacked(order_, destination, source, count);
    }
    // Finishes pixels [done, count) one at a time; done is 0 when there are no vector kernels, so
    // the whole row is done here.
    convertPixels(destination, source, done, count, count);
}

}  // namespace pocketlaunch::detail
