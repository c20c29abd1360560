// The box downscale in vector registers. The box rows are summed four pixels at a time into
// units of 16-bit lanes A, B, C, 0: a unit is one pixel, or for even box widths two neighbouring
// pixels added pairwise. The units of each box are then added across and averaged with a high
// multiply, which is the truncated reciprocal's product shifted right by 16.
#include "support/image/pixel_transfer/simd.h"

#ifdef POCKETLAUNCH_SIMD

#include <algorithm>

#include "support/image/pixel_transfer/box_simd.h"

namespace pocketlaunch::detail {

namespace {

constexpr std::int64_t kSpanPixels = 2048;

// The shuffles of one call: source pixels into units, averaged bytes into destination pixels.
struct BoxOrders {
    Vector unit;
    Vector place;
    Vector kept;
};

POCKETLAUNCH_TARGET_SIMD
BoxOrders boxOrders(const ByteChannelOrder& source, const ByteChannelOrder& destination,
                    int unitPixels) {
    unsigned char unit[16];
    unsigned char place[16];
    unsigned char keep[16];
    std::memset(unit, kShuffleZero, sizeof unit);
    std::memset(place, kShuffleZero, sizeof place);
    std::memset(keep, 0xFF, sizeof keep);
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) {
            // One-pixel units take lanes 4p + c; two-pixel units put both bytes of a channel
            // side by side for the pairwise add.
            const int lane = unitPixels == 1 ? 4 * p + c : 8 * (p / 2) + 2 * c + p % 2;
            unit[lane] = static_cast<unsigned char>(p * source.bytesPerPixel + source.offsets[c]);
            const int at = p * destination.bytesPerPixel + destination.offsets[c];
            place[at] = static_cast<unsigned char>(4 * p + c);
            keep[at] = 0;
        }
    }
    return {load16(unit), load16(place), load16(keep)};
}

// Four pixels' bytes, reading 16 bytes or exactly the 12 of four 3-byte pixels.
POCKETLAUNCH_TARGET_SIMD
inline Vector loadFourPixels(const unsigned char* pixels, int loadBytes) {
    return loadBytes == 16 ? load16(pixels) : load12(pixels);
}

// Sums four pixels over the box rows into their units.
template <int UnitPixels>
POCKETLAUNCH_TARGET_SIMD inline void sumBlock(std::uint16_t* units, const unsigned char* block,
                                              std::ptrdiff_t rowStep, int rows, int loadBytes,
                                              Vector unitOrder) {
    Vector low = zeroVector(), high = zeroVector();
    for (int r = 0; r < rows; ++r, block += rowStep) {
        const Vector spread = shuffleBytes(loadFourPixels(block, loadBytes), unitOrder);
        if constexpr (UnitPixels == 2) {
            low = add16(low, pairSums8(spread));
        } else {
            low = add16(low, widenLow8(spread));
            high = add16(high, widenHigh8(spread));
        }
    }
    store16(units, low);
    if constexpr (UnitPixels == 1) store16(units + 8, high);
}

// Sums the box rows of a span of pixels into units.
template <int UnitPixels>
POCKETLAUNCH_TARGET_SIMD void sumSpan(std::uint16_t* units, const unsigned char* span,
                                      std::int64_t pixels, std::ptrdiff_t rowStep, int rows,
                                      const ByteChannelOrder& source, Vector unitOrder) {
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
POCKETLAUNCH_TARGET_SIMD
inline Vector boxHalves(const std::uint16_t* units, std::int64_t box, int unitsPerBox) {
    const std::uint16_t* unit = units + 4 * box * unitsPerBox;
    Vector total = zeroVector();
    int k = 0;
    for (; k + 2 <= unitsPerBox; k += 2) total = add16(total, load16(unit + 4 * k));
    if (k < unitsPerBox) total = add16(total, load8(unit + 4 * k));
    return total;
}

POCKETLAUNCH_TARGET_SIMD
inline Vector twoBoxes(const std::uint16_t* units, std::int64_t first, std::int64_t second,
                       int unitsPerBox) {
    const Vector a = boxHalves(units, first, unitsPerBox);
    const Vector b = boxHalves(units, second, unitsPerBox);
    return add16(lowHalves(a, b), highHalves(a, b));
}

}  // namespace

bool boxVectorFits(const BoxShape& shape) {
    return vectorPathsAvailable() && std::int64_t{shape.boxWidth} * shape.boxHeight <= 257;
}

POCKETLAUNCH_TARGET_SIMD
void averageBoxRowVector(const BoxShape& shape, unsigned char* destination,
                         const unsigned char* source, std::ptrdiff_t rowStep, std::int64_t count) {
    const int sourceBytes = shape.source.bytesPerPixel;
    const int destinationBytes = shape.destination.bytesPerPixel;
    const int unitPixels = shape.boxWidth % 2 == 0 ? 2 : 1;
    const int unitsPerBox = shape.boxWidth / unitPixels;
    const BoxOrders orders = boxOrders(shape.source, shape.destination, unitPixels);
    const Vector reciprocal = broadcast16(static_cast<std::uint16_t>(shape.reciprocal));

    alignas(16) std::uint16_t units[4 * kSpanPixels];
    const std::int64_t boxesPerChunk = kSpanPixels / shape.boxWidth;
    for (std::int64_t first = 0; first < count; first += boxesPerChunk) {
        const std::int64_t boxes = std::min(boxesPerChunk, count - first);
        const std::int64_t lowestBox = shape.backward ? count - first - boxes : first;
        const unsigned char* span = source + lowestBox * shape.boxWidth * sourceBytes;
        if (unitPixels == 2) {
            sumSpan<2>(units, span, boxes * shape.boxWidth, rowStep, shape.boxHeight, shape.source,
                       orders.unit);
        } else {
            sumSpan<1>(units, span, boxes * shape.boxWidth, rowStep, shape.boxHeight, shape.source,
                       orders.unit);
        }

        // A backward row takes the chunk's boxes last first.
        const auto box = [&](std::int64_t t) { return shape.backward ? boxes - 1 - t : t; };
        std::int64_t t = 0;
        for (; t + 4 <= boxes; t += 4) {
            const Vector low =
                multiplyHigh16(twoBoxes(units, box(t), box(t + 1), unitsPerBox), reciprocal);
            const Vector high =
                multiplyHigh16(twoBoxes(units, box(t + 2), box(t + 3), unitsPerBox), reciprocal);
            const Vector out = shuffleBytes(narrow16(low, high), orders.place);
            unsigned char* target = destination + (first + t) * destinationBytes;
            if (destinationBytes == 4) {
                store16(target, mergeKept(out, load16(target), orders.kept));
            } else {
                store12(target, out);
            }
        }
        for (; t < boxes; ++t) {
            const std::uint16_t* unit = units + 4 * box(t) * unitsPerBox;
            unsigned char* out = destination + (first + t) * destinationBytes;
            for (int c = 0; c < 3; ++c) {
                std::uint32_t sum = 0;
                for (int k = 0; k < unitsPerBox; ++k) sum += unit[4 * k + c];
                out[shape.destination.offsets[c]] =
                    static_cast<unsigned char>((sum * shape.reciprocal) >> 16);
            }
        }
    }
}

}  // namespace pocketlaunch::detail

#endif
