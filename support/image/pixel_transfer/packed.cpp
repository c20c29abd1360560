// Two-byte packed pixels (5-5-5 and the like) to byte channels, 1:1, eight pixels per vector step.
#include <cstring>

#include "support/image/pixel_transfer/rows.h"
#include "support/image/pixel_transfer/simd.h"

namespace {

#ifdef POCKETLAUNCH_X86_SIMD
struct PackedVectors {
    __m128i shift[3];
    __m128i mask[3];
    __m128i widen[3];
};

// One channel of eight pixels in 16-bit lanes, widened to 8 bits.
POCKETLAUNCH_TARGET_SSSE3
inline __m128i channelLanes(__m128i words, const PackedVectors& v, int c) {
    return _mm_sll_epi16(_mm_and_si128(_mm_srl_epi16(words, v.shift[c]), v.mask[c]), v.widen[c]);
}

// Eight pixels per step: the channels are computed in 16-bit lanes, packed to bytes (A and B
// in one register, C in another) and shuffled into the destination pixels.
POCKETLAUNCH_TARGET_SSSE3
void expandGroups(unsigned char* destination, const unsigned char* source, std::int64_t end,
                  std::int64_t count, const int (&bits)[3], const int (&shifts)[3],
                  int destinationBytes, bool backward, const unsigned char (&fromFirst)[2][16],
                  const unsigned char (&fromSecond)[2][16], const unsigned char (&keep)[2][16]) {
    PackedVectors v;
    for (int c = 0; c < 3; ++c) {
        v.shift[c] = _mm_cvtsi32_si128(shifts[c]);
        v.mask[c] = _mm_set1_epi16(static_cast<short>((1 << bits[c]) - 1));
        v.widen[c] = _mm_cvtsi32_si128(8 - bits[c]);
    }
    __m128i first[2], second[2], kept[2];
    for (int k = 0; k < 2; ++k) {
        first[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(fromFirst[k]));
        second[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(fromSecond[k]));
        kept[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(keep[k]));
    }
    for (std::int64_t i = 0; i < end; i += 8) {
        const std::int64_t group = backward ? count - 8 - i : i;
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + group * 2));
        const __m128i ab = _mm_packus_epi16(channelLanes(words, v, 0), channelLanes(words, v, 1));
        const __m128i cc = _mm_packus_epi16(channelLanes(words, v, 2), _mm_setzero_si128());
        unsigned char* out = destination + i * destinationBytes;
        __m128i low = _mm_or_si128(_mm_shuffle_epi8(ab, first[0]), _mm_shuffle_epi8(cc, second[0]));
        __m128i high =
            _mm_or_si128(_mm_shuffle_epi8(ab, first[1]), _mm_shuffle_epi8(cc, second[1]));
        if (destinationBytes == 4) {
            auto* target = reinterpret_cast<__m128i*>(out);
            low = _mm_or_si128(low, _mm_and_si128(_mm_loadu_si128(target), kept[0]));
            high = _mm_or_si128(high, _mm_and_si128(_mm_loadu_si128(target + 1), kept[1]));
            _mm_storeu_si128(target, low);
            _mm_storeu_si128(target + 1, high);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), high);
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
#ifdef POCKETLAUNCH_X86_SIMD
    if (ssse3Available()) {
        done = count / 8 * 8;
        expandGroups(destination, source, done, count, bits_, shifts_, destination_.bytesPerPixel,
                     backward_, fromFirst_, fromSecond_, keep_);
    }
#endif
    convertPixels(destination, source, done, count, count);
}
