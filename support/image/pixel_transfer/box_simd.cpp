// The box downscale with SSSE3. The box rows are summed four pixels at a time into units of
// 16-bit lanes A, B, C, 0: a unit is one pixel, or for even box widths two neighbouring pixels
// added by a multiply-add with ones. The units of each box are then added across and averaged
// with a high multiply, which is the truncated reciprocal's product shifted right by 16.
#include "support/image/pixel_transfer/simd.h"

#ifdef POCKETLAUNCH_X86_SIMD

#include <algorithm>
#include <cstring>

#include "support/image/pixel_transfer/rows.h"

namespace {

constexpr std::int64_t kSpanPixels = 2048;

// The shuffles of one call: source pixels into units, averaged bytes into destination pixels.
struct BoxOrders {
    __m128i unit;
    __m128i place;
    __m128i kept;
};

POCKETLAUNCH_TARGET_SSSE3
BoxOrders boxOrders(const ByteChannelOrder& source, const ByteChannelOrder& destination,
                    int unitPixels) {
    alignas(16) unsigned char unit[16];
    alignas(16) unsigned char place[16];
    alignas(16) unsigned char keep[16];
    std::memset(unit, kShuffleZero, sizeof unit);
    std::memset(place, kShuffleZero, sizeof place);
    std::memset(keep, 0xFF, sizeof keep);
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) {
            // One-pixel units take lanes 4p + c; two-pixel units put both bytes of a channel
            // side by side for the multiply-add.
            const int lane = unitPixels == 1 ? 4 * p + c : 8 * (p / 2) + 2 * c + p % 2;
            unit[lane] = static_cast<unsigned char>(p * source.bytesPerPixel + source.offsets[c]);
            const int at = p * destination.bytesPerPixel + destination.offsets[c];
            place[at] = static_cast<unsigned char>(4 * p + c);
            keep[at] = 0;
        }
    }
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(unit)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(place)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(keep))};
}

// Four pixels' bytes, reading 16 bytes or exactly the 12 of four 3-byte pixels.
POCKETLAUNCH_TARGET_SSSE3
inline __m128i loadFourPixels(const unsigned char* pixels, int loadBytes) {
    if (loadBytes == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    std::int32_t last;
    std::memcpy(&last, pixels + 8, sizeof last);
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels)),
                              _mm_cvtsi32_si128(last));
}

// Sums four pixels over the box rows into their units.
template <int UnitPixels>
POCKETLAUNCH_TARGET_SSSE3 inline void sumBlock(std::uint16_t* units, const unsigned char* block,
                                               std::ptrdiff_t rowStep, int rows, int loadBytes,
                                               __m128i unitOrder) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(1);
    __m128i low = zero, high = zero;
    for (int r = 0; r < rows; ++r, block += rowStep) {
        const __m128i spread = _mm_shuffle_epi8(loadFourPixels(block, loadBytes), unitOrder);
        if constexpr (UnitPixels == 2) {
            low = _mm_add_epi16(low, _mm_maddubs_epi16(spread, ones));
        } else {
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(spread, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(spread, zero));
        }
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(units), low);
    if constexpr (UnitPixels == 1) _mm_store_si128(reinterpret_cast<__m128i*>(units + 8), high);
}

// Sums the box rows of a span of pixels into units.
template <int UnitPixels>
POCKETLAUNCH_TARGET_SSSE3 void sumSpan(std::uint16_t* units, const unsigned char* span,
                                       std::int64_t pixels, std::ptrdiff_t rowStep, int rows,
                                       const ByteChannelOrder& source, __m128i unitOrder) {
    const int bytes = source.bytesPerPixel;
    // Sixteen-byte loads while they stay inside the span, exact ones for the last blocks.
    const std::int64_t wideEnd = pixels - (bytes == 3 ? 6 : 4);
    std::int64_t p = 0;
    for (; p <= wideEnd; p += 4) {
        sumBlock<UnitPixels>(units + 4 * (p / UnitPixels), span + p * bytes, rowStep, rows, 16,
                             unitOrder);
    }
    for (; p + 4 <= pixels; p += 4) {
        sumBlock<UnitPixels>(units + 4 * (p / UnitPixels), span + p * bytes, rowStep, rows,
                             4 * bytes, unitOrder);
    }
    for (std::int64_t unit = p / UnitPixels; unit < pixels / UnitPixels; ++unit) {
        std::uint16_t* lanes = units + 4 * unit;
        for (int c = 0; c < 4; ++c) lanes[c] = 0;
        const unsigned char* row = span + unit * UnitPixels * bytes;
        for (int r = 0; r < rows; ++r, row += rowStep) {
            for (int j = 0; j < UnitPixels; ++j) {
                for (int c = 0; c < 3; ++c) {
                    lanes[c] =
                        static_cast<std::uint16_t>(lanes[c] + row[j * bytes + source.offsets[c]]);
                }
            }
        }
    }
}

// One box's sums in lanes A, B, C, 0, split over the two halves of the register.
POCKETLAUNCH_TARGET_SSSE3
inline __m128i boxHalves(const std::uint16_t* units, std::int64_t box, int unitsPerBox) {
    const std::uint16_t* unit = units + 4 * box * unitsPerBox;
    __m128i total = _mm_setzero_si128();
    int k = 0;
    for (; k + 2 <= unitsPerBox; k += 2) {
        total =
            _mm_add_epi16(total, _mm_loadu_si128(reinterpret_cast<const __m128i*>(unit + 4 * k)));
    }
    if (k < unitsPerBox) {
        total =
            _mm_add_epi16(total, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(unit + 4 * k)));
    }
    return total;
}

POCKETLAUNCH_TARGET_SSSE3
inline __m128i twoBoxes(const std::uint16_t* units, std::int64_t first, std::int64_t second,
                        int unitsPerBox) {
    const __m128i a = boxHalves(units, first, unitsPerBox);
    const __m128i b = boxHalves(units, second, unitsPerBox);
    return _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
}

}  // namespace

bool BoxAverage::vectorFits() const {
    return ssse3Available() && std::int64_t{boxWidth_} * boxHeight_ <= 257;
}

POCKETLAUNCH_TARGET_SSSE3
void BoxAverage::averageRowVector(unsigned char* destination, const unsigned char* source,
                                  std::ptrdiff_t rowStep, std::int64_t count) const {
    const int sourceBytes = source_.bytesPerPixel;
    const int destinationBytes = destination_.bytesPerPixel;
    const int unitPixels = boxWidth_ % 2 == 0 ? 2 : 1;
    const int unitsPerBox = boxWidth_ / unitPixels;
    const BoxOrders orders = boxOrders(source_, destination_, unitPixels);
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(reciprocal_));

    alignas(16) std::uint16_t units[4 * kSpanPixels];
    const std::int64_t boxesPerChunk = kSpanPixels / boxWidth_;
    for (std::int64_t first = 0; first < count; first += boxesPerChunk) {
        const std::int64_t boxes = std::min(boxesPerChunk, count - first);
        const std::int64_t lowestBox = backward_ ? count - first - boxes : first;
        const unsigned char* span = source + lowestBox * boxWidth_ * sourceBytes;
        if (unitPixels == 2) {
            sumSpan<2>(units, span, boxes * boxWidth_, rowStep, boxHeight_, source_, orders.unit);
        } else {
            sumSpan<1>(units, span, boxes * boxWidth_, rowStep, boxHeight_, source_, orders.unit);
        }

        // A backward row takes the chunk's boxes last first.
        const auto box = [&](std::int64_t t) { return backward_ ? boxes - 1 - t : t; };
        std::int64_t t = 0;
        for (; t + 4 <= boxes; t += 4) {
            const __m128i low =
                _mm_mulhi_epu16(twoBoxes(units, box(t), box(t + 1), unitsPerBox), reciprocal);
            const __m128i high =
                _mm_mulhi_epu16(twoBoxes(units, box(t + 2), box(t + 3), unitsPerBox), reciprocal);
            __m128i out = _mm_shuffle_epi8(_mm_packus_epi16(low, high), orders.place);
            unsigned char* target = destination + (first + t) * destinationBytes;
            if (destinationBytes == 4) {
                auto* vector = reinterpret_cast<__m128i*>(target);
                out = _mm_or_si128(out, _mm_and_si128(_mm_loadu_si128(vector), orders.kept));
                _mm_storeu_si128(vector, out);
            } else {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(target), out);
                const std::int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(out, 8));
                std::memcpy(target + 8, &last, sizeof last);
            }
        }
        for (; t < boxes; ++t) {
            const std::uint16_t* unit = units + 4 * box(t) * unitsPerBox;
            unsigned char* out = destination + (first + t) * destinationBytes;
            for (int c = 0; c < 3; ++c) {
                std::uint32_t sum = 0;
                for (int k = 0; k < unitsPerBox; ++k) sum += unit[4 * k + c];
                out[destination_.offsets[c]] =
                    static_cast<unsigned char>((sum * reciprocal_) >> 16);
            }
        }
    }
}

#endif
