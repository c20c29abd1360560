// Two-byte packed pixels (5-5-5 and the like) to byte channels, 1:1, eight pixels per vector step.
#include "support/image/pixel_transfer/packed.h"

#include <cstring>

#include "support/image/pixel_transfer/simd.h"

namespace pocketlaunch::detail {

namespace {

#ifdef POCKETLAUNCH_SIMD
// One channel of eight pixels in 16-bit lanes, widened to 8 bits.
POCKETLAUNCH_TARGET_SIMD
inline Vector channelLanes(Vector words, int bits, int shift, Vector mask) {
    return shiftLeft16(bitAnd(shiftRight16(words, shift), mask), 8 - bits);
}

// Eight pixels per step: the channels are computed in 16-bit lanes, packed to bytes (A and B
// in one register, C in another) and shuffled into the destination pixels.
POCKETLAUNCH_TARGET_SIMD
void expandGroups(unsigned char* destination, const unsigned char* source, std::int64_t end,
                  std::int64_t count, const int (&bits)[3], const int (&shifts)[3],
                  int destinationBytes, bool backward, const unsigned char (&fromFirst)[2][16],
                  const unsigned char (&fromSecond)[2][16], const unsigned char (&keep)[2][16]) {
    // Local copies, which the stores below cannot be taken to change: the shift counts stay in
    // registers.
    int width[3], shift[3];
    Vector mask[3];
    for (int c = 0; c < 3; ++c) {
        width[c] = bits[c];
        shift[c] = shifts[c];
        mask[c] = broadcast16(static_cast<std::uint16_t>((1 << bits[c]) - 1));
    }
    Vector first[2], second[2], kept[2];
    for (int k = 0; k < 2; ++k) {
        first[k] = load16(fromFirst[k]);
        second[k] = load16(fromSecond[k]);
        kept[k] = load16(keep[k]);
    }
    for (std::int64_t i = 0; i < end; i += 8) {
        const std::int64_t group = backward ? count - 8 - i : i;
        const Vector words = load16(source + group * 2);
        const Vector ab = narrow16(channelLanes(words, width[0], shift[0], mask[0]),
                                   channelLanes(words, width[1], shift[1], mask[1]));
        const Vector cc = narrow16(channelLanes(words, width[2], shift[2], mask[2]), zeroVector());
        unsigned char* out = destination + i * destinationBytes;
        Vector low = bitOr(shuffleBytes(ab, first[0]), shuffleBytes(cc, second[0]));
        Vector high = bitOr(shuffleBytes(ab, first[1]), shuffleBytes(cc, second[1]));
        if (destinationBytes == 4) {
            store16(out, mergeKept(low, load16(out), kept[0]));
            store16(out + 16, mergeKept(high, load16(out + 16), kept[1]));
        } else {
            store16(out, low);
            store8(out + 16, high);
        }
    }
}
#endif

}  // namespace

PackedExpand::PackedExpand(const int (&bits)[3], const int (&shifts)[3],
                           ByteChannelOrder destination, bool backward)
    : bits_{bits[0], bits[1], bits[2]},
      shifts_{shifts[0], shifts[1], shifts[2]},
      destination_(destination),
      backward_(backward) {
    std::memset(fromFirst_, kShuffleZero, sizeof fromFirst_);
    std::memset(fromSecond_, kShuffleZero, sizeof fromSecond_);
    std::memset(keep_, 0xFF, sizeof keep_);
    // Lanes after packing: A of pixels 0-7 then B of pixels 0-7 in the first register, C of
    // pixels 0-7 in the second.
    for (int t = 0; t < 8; ++t) {
        const int from = backward ? 7 - t : t;
        for (int c = 0; c < 3; ++c) {
            const int at = t * destination.bytesPerPixel + destination.offsets[c];
            unsigned char& firstLane = fromFirst_[at / 16][at % 16];
            unsigned char& secondLane = fromSecond_[at / 16][at % 16];
            if (c == 2) {
                secondLane = static_cast<unsigned char>(from);
            } else {
                firstLane = static_cast<unsigned char>(8 * c + from);
            }
            keep_[at / 16][at % 16] = 0;
        }
    }
}

void PackedExpand::convertPixels(unsigned char* destination, const unsigned char* source,
                                 std::int64_t first, std::int64_t end, std::int64_t count) const {
    for (std::int64_t i = first; i < end; ++i) {
        const std::int64_t from = backward_ ? count - 1 - i : i;
        const unsigned word = source[2 * from] | (unsigned{source[2 * from + 1]} << 8);
        unsigned char* out = destination + i * destination_.bytesPerPixel;
        for (int c = 0; c < 3; ++c) {
            const unsigned sample = (word >> shifts_[c]) & ((1u << bits_[c]) - 1);
            out[destination_.offsets[c]] = static_cast<unsigned char>(sample << (8 - bits_[c]));
        }
    }
}

void PackedExpand::convertRow(unsigned char* destination, const unsigned char* source,
                              std::int64_t count) const {
    std::int64_t done = 0;
#ifdef POCKETLAUNCH_SIMD
    if (vectorPathsAvailable()) {
        done = count / 8 * 8;
        expandGroups(destination, source, done, count, bits_, shifts_, destination_.bytesPerPixel,
                     backward_, fromFirst_, fromSecond_, keep_);
    }
#endif
    convertPixels(destination, source, done, count, count);
}

}  // namespace pocketlaunch::detail
