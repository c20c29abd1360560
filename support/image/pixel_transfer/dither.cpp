// Error-diffusion dithering of 8-bit channel bytes along a serpentine walk.
#include "support/image/pixel_transfer/dither.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "support/image/pixel_transfer/layout.h"

namespace pocketlaunch::detail {

namespace {

// The three channels side by side, one 16-bit lane each (the fourth unused), so that the three
// serial error chains advance together in one vector register.
// (Eight lanes, the width of one SSE2 or NEON register; the last four stay unused.)
using Lanes = std::int16_t __attribute__((vector_size(16)));

// The four bytes of a word, least significant first, one to a lane.
Lanes wordLanes(std::uint32_t word) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(word));
    return reinterpret_cast<Lanes>(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#elif defined(__aarch64__)
    return reinterpret_cast<Lanes>(vmovl_u8(vcreate_u8(word)));
#else
    return Lanes{
        static_cast<std::int16_t>(word & 0xFF), static_cast<std::int16_t>(word >> 8 & 0xFF),
        static_cast<std::int16_t>(word >> 16 & 0xFF), static_cast<std::int16_t>(word >> 24)};
#endif
}

// The first four lanes, which hold 0 to 255, as the bytes of a word.
std::uint32_t lanesWord(Lanes lanes) {
#if defined(__SSE2__)
    const __m128i words = reinterpret_cast<__m128i>(lanes);
    const auto word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#elif defined(__aarch64__)
    const auto word =
        vget_lane_u32(vreinterpret_u32_u8(vmovn_u16(reinterpret_cast<uint16x8_t>(lanes))), 0);
#else
    const std::uint32_t word =
        static_cast<std::uint32_t>(lanes[0]) | static_cast<std::uint32_t>(lanes[1]) << 8 |
        static_cast<std::uint32_t>(lanes[2]) << 16 | static_cast<std::uint32_t>(lanes[3]) << 24;
#endif
    return word;
}

// Per channel, the error is kept biased by half (f = e + half, which stays in 0 .. 2^drop - 1),
// so that with s = f + v the written value is min(s, 255 AND mask) AND mask and the next f is
// max(s AND (2^drop - 1), s - 255): q > 255 then counts the error from 255, and q < 0 cannot
// happen. The chain from one f to the next is an add, an and beside a subtract, and a max.
struct DitherLanes {
    Lanes mask, low, top, biased;

    // The fourth lane is a 4-byte pixel's fourth byte, which the new word clears.
    explicit DitherLanes(const int (&keepBits)[3]) : mask{}, low{}, top{}, biased{} {
        for (int c = 0; c < 3; ++c) {
            const int drop = 8 - clampedBits(keepBits[c]);
            const int step = 1 << drop;
            mask[c] = static_cast<std::int16_t>(~(step - 1));
            low[c] = static_cast<std::int16_t>(step - 1);
            top[c] = static_cast<std::int16_t>(255 & ~(step - 1));
            biased[c] = static_cast<std::int16_t>(step / 2);
        }
    }

    // Whether a channel among the first count bytes loses bits.
    bool drops(int count) const {
        for (int c = 0; c < count && c < 3; ++c) {
            if (low[c] != 0) return true;
        }
        return false;
    }

    Lanes reduce(Lanes value) {
        const Lanes sum = biased + value;
        const Lanes kept = sum & low;
        const Lanes over = sum - 255;
        biased = kept > over ? kept : over;
        return (sum < top ? sum : top) & mask;
    }
};

// A pixel's channel bytes as lanes, read with as few loads as its size allows and none past
// it: a load that overlapped the pixel written just before would wait for that write.
template <int Bytes>
Lanes loadPixel(const unsigned char* pixel) {
    std::uint32_t word = 0;
    if constexpr (Bytes == 4) {
        std::memcpy(&word, pixel, 4);
    } else if constexpr (Bytes == 3) {
        std::uint16_t low;
        std::memcpy(&low, pixel, 2);
        word = low | std::uint32_t{pixel[2]} << 16;
    } else {
        for (int c = 0; c < Bytes; ++c) word |= std::uint32_t{pixel[c]} << (8 * c);
    }
    return wordLanes(word);
}

template <int Bytes>
void storePixel(unsigned char* pixel, Lanes lanes) {
    const std::uint32_t word = lanesWord(lanes);
    if constexpr (Bytes == 4) {
        std::memcpy(pixel, &word, 4);
    } else if constexpr (Bytes == 3) {
        const auto low = static_cast<std::uint16_t>(word);
        std::memcpy(pixel, &low, 2);
        pixel[2] = static_cast<unsigned char>(word >> 16);
    } else {
        for (int c = 0; c < Bytes; ++c) pixel[c] = static_cast<unsigned char>(word >> (8 * c));
    }
}

// Bytes is the pixel size as far as the word goes; only channel bytes inside the pixel take part.
template <int Bytes>
void ditherRows(unsigned char* pixels, int bytesPerPixel, int rowStride, int width, int height,
                DitherLanes& lanes) {
    const std::ptrdiff_t pixelStep = bytesPerPixel;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels + std::ptrdiff_t{y} * rowStride;
        // Even rows run right to left, odd rows left to right, so the error leaves a row at the
        // end where the next one starts.
        const bool backward = (y % 2) == 0;
        unsigned char* pixel = backward ? row + (width - 1) * pixelStep : row;
        const std::ptrdiff_t step = backward ? -pixelStep : pixelStep;
        for (int x = 0; x < width; ++x, pixel += step) {
            storePixel<Bytes>(pixel, lanes.reduce(loadPixel<Bytes>(pixel)));
        }
    }
}

}  // namespace

void ditherPixels(const DitherRequest& request) {
    const auto [pixels, bytesPerPixel, rowStride, width, height, keepBits] = request;
    const int bytes = wordBytes(bytesPerPixel);
    if (pixels == nullptr || height <= 0 || width <= 0 || bytes == 0) return;
    DitherLanes lanes(keepBits);
    if (!lanes.drops(bytes)) return;
    switch (bytes) {
        case 1:
            ditherRows<1>(pixels, bytesPerPixel, rowStride, width, height, lanes);
            break;
        case 2:
            ditherRows<2>(pixels, bytesPerPixel, rowStride, width, height, lanes);
            break;
        case 3:
            ditherRows<3>(pixels, bytesPerPixel, rowStride, width, height, lanes);
            break;
        default:
            ditherRows<4>(pixels, bytesPerPixel, rowStride, width, height, lanes);
            break;
    }
}

}  // namespace pocketlaunch::detail
