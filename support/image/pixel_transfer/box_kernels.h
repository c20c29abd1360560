// The box downscale's vector kernels, written once over a vector-operations type (simd.h) and
// built by each instruction set's file under its target (POCKETLAUNCH_KERNEL_TARGET).
//
// Box rows are summed into units of 16-bit lanes A, B, C, 0: a unit is one pixel, or two
// neighbouring pixels added pairwise. Boxes two pixels wide are one unit each and are averaged
// straight from the registers, four boxes a group; other boxes sum their units in a buffer and
// add them across. The average is a high multiply, the truncated reciprocal's product shifted
// right by 16, as the general walk computes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/image/pixel_transfer/box.h"
#include "support/image/pixel_transfer/kernel_steps.h"
#include "support/image/pixel_transfer/simd.h"

namespace pocketlaunch::detail {
namespace {

constexpr std::int64_t kSpanPixels = 2048;

// The shuffles of one call, as bytes: source pixels into units, averaged bytes (lanes 4b + c of
// box b) into destination pixels, and the destination bytes kept.
struct BoxOrderBytes {
    unsigned char unit[16];
    unsigned char place[16];
    unsigned char keep[16];
};

// `mirrored` places the four boxes of a group last first.
inline BoxOrderBytes boxOrderBytes(const BoxShape& shape, int unitPixels, bool mirrored) {
    BoxOrderBytes bytes;
    std::memset(bytes.unit, kShuffleZero, sizeof bytes.unit);
    std::memset(bytes.place, kShuffleZero, sizeof bytes.place);
    std::memset(bytes.keep, 0xFF, sizeof bytes.keep);
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) {
            // One-pixel units take lanes 4p + c; two-pixel units put both bytes of a channel
            // side by side for the pairwise add.
            const int lane = unitPixels == 1 ? 4 * p + c : 8 * (p / 2) + 2 * c + p % 2;
            bytes.unit[lane] = static_cast<unsigned char>(p * shape.source.bytesPerPixel +
                                                          shape.source.offsets[c]);
            const int at = p * shape.destination.bytesPerPixel + shape.destination.offsets[c];
            bytes.place[at] = static_cast<unsigned char>(4 * (mirrored ? 3 - p : p) + c);
            bytes.keep[at] = 0;
        }
    }
    return bytes;
}

// One box averaged pixel by pixel, for the boxes at the ends of a row.
inline void averageOneBox(const BoxShape& shape, unsigned char* out, const unsigned char* box,
                          std::ptrdiff_t rowStep) {
    const int bytes = shape.source.bytesPerPixel;
    for (int c = 0; c < 3; ++c) {
        std::uint32_t sum = 0;
        const unsigned char* row = box;
        for (int r = 0; r < shape.boxHeight; ++r, row += rowStep) {
            for (int k = 0; k < shape.boxWidth; ++k)
                sum += row[k * bytes + shape.source.offsets[c]];
        }
        out[shape.destination.offsets[c]] =
            static_cast<unsigned char>((sum * shape.reciprocal) >> 16);
    }
}

// Four pixels' bytes, reading 16 bytes or exactly the 12 of four 3-byte pixels.
template <typename V>
POCKETLAUNCH_KERNEL_TARGET inline typename V::Vector loadFourPixels(const unsigned char* pixels,
                                                                    int loadBytes) {
    return loadBytes == 16 ? V::load16(pixels) : V::load12(pixels);
}

// The shuffles and the reciprocal of boxes two pixels wide, as vectors of one instruction set.
template <typename V>
struct PairBoxOrders {
    typename V::Vector unit, place, kept, reciprocal;
};

template <typename V>
POCKETLAUNCH_KERNEL_TARGET inline PairBoxOrders<V> pairBoxOrders(const BoxOrderBytes& bytes,
                                                                 std::uint32_t reciprocal) {
    return {V::broadcastGroup(bytes.unit), V::broadcastGroup(bytes.place),
            V::broadcastGroup(bytes.keep), V::broadcast16(static_cast<std::uint16_t>(reciprocal))};
}

// One step of boxes two pixels wide: each group of four boxes is eight source pixels, summed
// over the box rows in two registers (boxes 0-1 and 2-3), averaged, packed and placed. An
// `Exact` step is one group that reads and writes only its own bytes.
template <typename V, int DestinationBytes, bool Exact>
POCKETLAUNCH_KERNEL_TARGET inline void averagePairStep(const PairBoxOrders<V>& orders,
                                                       unsigned char* target,
                                                       const unsigned char* block, int rows,
                                                       std::ptrdiff_t rowStep, int sourceBytes,
                                                       std::ptrdiff_t groupStride) {
    using Vector = typename V::Vector;
    Vector low = V::zero(), high = V::zero();
    for (int r = 0; r < rows; ++r, block += rowStep) {
        const unsigned char* second = block + 4 * sourceBytes;
        Vector secondPixels;
        if constexpr (Exact) {
            secondPixels = loadFourPixels<V>(second, 4 * sourceBytes);
        } else {
            secondPixels = V::loadGroups(second, groupStride);
        }
        low = V::add16(
            low, V::pairSums8(V::shuffleBytes(V::loadGroups(block, groupStride), orders.unit)));
        high = V::add16(high, V::pairSums8(V::shuffleBytes(secondPixels, orders.unit)));
    }
    Vector out = V::shuffleBytes(V::narrow16(V::multiplyHigh16(low, orders.reciprocal),
                                             V::multiplyHigh16(high, orders.reciprocal)),
                                 orders.place);
    if constexpr (DestinationBytes == 4) {
        out = mergeKept<V>(out, V::loadGroups(target, 16), orders.kept);
        V::storeGroups(target, 16, out);
    } else if constexpr (Exact) {
        V::store12(target, out);
    } else {
        V::storeGroups(target, 12, out);
    }
}

// Boxes two pixels wide, a whole vector of groups a step; the ends of the row, which whole steps
// cannot reach without reading or writing past it, a group at a time.
template <typename V, int DestinationBytes>
POCKETLAUNCH_KERNEL_TARGET void averagePairBoxes(const BoxShape& shape, unsigned char* destination,
                                                 const unsigned char* source,
                                                 std::ptrdiff_t rowStep, std::int64_t count) {
    using W = typename V::OneGroup;
    constexpr std::int64_t kBoxes = 4 * V::kGroups;
    const int sourceBytes = shape.source.bytesPerPixel;
    // Local copies, which the stores below cannot be taken to change.
    const bool backward = shape.backward;
    const int rows = shape.boxHeight;
    const BoxOrderBytes bytes = boxOrderBytes(shape, 2, backward);
    if (count < 4) {
        for (std::int64_t t = 0; t < count; ++t) {
            const std::int64_t box = backward ? count - 1 - t : t;
            averageOneBox(shape, destination + t * DestinationBytes, source + 2 * box * sourceBytes,
                          rowStep);
        }
        return;
    }
    // A group's second register reads 16 bytes from its fifth pixel, past the group's eight
    // pixels by `overread` boxes where they are 3-byte pixels.
    const std::int64_t overread = ceilDivide(16 - 4 * sourceBytes, 2 * sourceBytes);
    const std::int64_t storeEnd =
        count - ceilDivide(V::storeReach(4 * DestinationBytes), DestinationBytes);
    const PixelSpan steps =
        backward ? stepSpan(overread, std::min(count - kBoxes, storeEnd), kBoxes)
                 : stepSpan(0, std::min(count - kBoxes - overread, storeEnd), kBoxes);
    const std::ptrdiff_t groupStride = (backward ? -8 : 8) * std::ptrdiff_t{sourceBytes};
    // The source offset of a step's first group: that of its lowest box.
    const auto firstGroup = [&](std::int64_t t) {
        return 2 * (backward ? count - 4 - t : t) * std::ptrdiff_t{sourceBytes};
    };
    const PairBoxOrders<V> orders = pairBoxOrders<V>(bytes, shape.reciprocal);
    std::ptrdiff_t from = firstGroup(steps.first);
    for (std::int64_t t = steps.first; t < steps.end;
         t += kBoxes, from += V::kGroups * groupStride) {
        averagePairStep<V, DestinationBytes, false>(orders, destination + t * DestinationBytes,
                                                    source + from, rows, rowStep, sourceBytes,
                                                    groupStride);
    }
    // The last group ends with the row and may redo a few boxes.
    const PairBoxOrders<W> groupOrders = pairBoxOrders<W>(bytes, shape.reciprocal);
    for (const PixelSpan end : {PixelSpan{0, steps.first}, PixelSpan{steps.end, count}}) {
        for (std::int64_t j = end.first; j < end.end; j += 4) {
            const std::int64_t t = std::min(j, count - 4);
            averagePairStep<W, DestinationBytes, true>(
                groupOrders, destination + t * DestinationBytes, source + firstGroup(t), rows,
                rowStep, sourceBytes, groupStride);
        }
    }
}

// Sums four pixels over the box rows into their units.
template <typename V, int UnitPixels>
POCKETLAUNCH_KERNEL_TARGET inline void sumBlock(std::uint16_t* units, const unsigned char* block,
                                                std::ptrdiff_t rowStep, int rows, int loadBytes,
                                                typename V::Vector unitOrder) {
    typename V::Vector low = V::zero(), high = V::zero();
    for (int r = 0; r < rows; ++r, block += rowStep) {
        const auto spread = V::shuffleBytes(loadFourPixels<V>(block, loadBytes), unitOrder);
        if constexpr (UnitPixels == 2) {
            low = V::add16(low, V::pairSums8(spread));
        } else {
            low = V::add16(low, V::widenLow8(spread));
            high = V::add16(high, V::widenHigh8(spread));
        }
    }
    V::store16(units, low);
    if constexpr (UnitPixels == 1) V::store16(units + 8, high);
}

// Sums `Blocks` times 4 * kGroups pixels over the box rows into two-pixel units, 16-byte loads;
// more blocks a row share the row loop's own instructions.
template <typename V, int Blocks>
POCKETLAUNCH_KERNEL_TARGET inline void sumPairUnits(std::uint16_t* units,
                                                    const unsigned char* block,
                                                    std::ptrdiff_t rowStep, int rows,
                                                    std::ptrdiff_t groupStride,
                                                    typename V::Vector unitOrder) {
    constexpr std::ptrdiff_t kBlockGroups = V::kGroups;
    typename V::Vector sums[Blocks];
    for (auto& sum : sums) sum = V::zero();
    for (int r = 0; r < rows; ++r, block += rowStep) {
        for (int b = 0; b < Blocks; ++b) {
            const unsigned char* pixels = block + b * kBlockGroups * groupStride;
            sums[b] = V::add16(sums[b], V::pairSums8(V::shuffleBytes(
                                            V::loadGroups(pixels, groupStride), unitOrder)));
        }
    }
    for (int b = 0; b < Blocks; ++b) V::storeGroups(units + 8 * kBlockGroups * b, 16, sums[b]);
}

// Sums the box rows of a span of pixels into units: two-pixel units a whole vector at a time,
// one-pixel units and the last blocks a group at a time.
template <typename V, int UnitPixels>
POCKETLAUNCH_KERNEL_TARGET void sumSpan(std::uint16_t* units, const unsigned char* span,
                                        std::int64_t pixels, std::ptrdiff_t rowStep, int rows,
                                        const ByteChannelOrder& source,
                                        const unsigned char* unitOrder) {
    using W = typename V::OneGroup;
    const int bytes = source.bytesPerPixel;
    // A group's 16-byte load reaches `overread` pixels past its four.
    const std::int64_t overread = ceilDivide(16, bytes) - 4;
    std::int64_t p = 0;
    if constexpr (UnitPixels == 2) {
        const typename V::Vector order = V::broadcastGroup(unitOrder);
        for (; p + 16 * V::kGroups + overread <= pixels; p += 16 * V::kGroups) {
            sumPairUnits<V, 4>(units + 2 * p, span + p * bytes, rowStep, rows, 4 * bytes, order);
        }
        for (; p + 8 * V::kGroups + overread <= pixels; p += 8 * V::kGroups) {
            sumPairUnits<V, 2>(units + 2 * p, span + p * bytes, rowStep, rows, 4 * bytes, order);
        }
        for (; p + 4 * V::kGroups + overread <= pixels; p += 4 * V::kGroups) {
            sumPairUnits<V, 1>(units + 2 * p, span + p * bytes, rowStep, rows, 4 * bytes, order);
        }
    }
    const typename W::Vector order = W::load16(unitOrder);
    for (; p + 4 + overread <= pixels; p += 4) {
        sumBlock<W, UnitPixels>(units + 4 * (p / UnitPixels), span + p * bytes, rowStep, rows, 16,
                                order);
    }
    for (; p + 4 <= pixels; p += 4) {
        sumBlock<W, UnitPixels>(units + 4 * (p / UnitPixels), span + p * bytes, rowStep, rows,
                                4 * bytes, order);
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

// Two boxes' sums, each split over the halves of its register, joined and averaged.
template <typename V>
POCKETLAUNCH_KERNEL_TARGET inline typename V::Vector averageTwoBoxes(
    typename V::Vector a, typename V::Vector b, typename V::Vector reciprocal) {
    return V::multiplyHigh16(V::add16(V::lowHalves(a, b), V::highHalves(a, b)), reciprocal);
}

// Four neighbouring boxes averaged from their units: box b in bytes 4b + A, B, C.
template <typename V>
POCKETLAUNCH_KERNEL_TARGET inline typename V::Vector averageFourBoxes(
    const std::uint16_t* units, int unitsPerBox, typename V::Vector reciprocal) {
    typename V::Vector sums[4];
    for (auto& sum : sums) sum = V::zero();
    int k = 0;
    for (; k + 2 <= unitsPerBox; k += 2) {
        for (int b = 0; b < 4; ++b) {
            sums[b] = V::add16(sums[b], V::load16(units + 4 * (b * unitsPerBox + k)));
        }
    }
    if (k < unitsPerBox) {
        for (int b = 0; b < 4; ++b) {
            sums[b] = V::add16(sums[b], V::load8(units + 4 * (b * unitsPerBox + k)));
        }
    }
    return V::narrow16(averageTwoBoxes<V>(sums[0], sums[1], reciprocal),
                       averageTwoBoxes<V>(sums[2], sums[3], reciprocal));
}

// Boxes of any other width: units summed into a buffer span by span, then each box's units
// added across a group at a time.
template <typename V>
POCKETLAUNCH_KERNEL_TARGET void averageBufferedBoxes(const BoxShape& shape,
                                                     unsigned char* destination,
                                                     const unsigned char* source,
                                                     std::ptrdiff_t rowStep, std::int64_t count) {
    using W = typename V::OneGroup;
    using Vector = typename W::Vector;
    const int sourceBytes = shape.source.bytesPerPixel;
    const int destinationBytes = shape.destination.bytesPerPixel;
    const int unitPixels = shape.boxWidth % 2 == 0 ? 2 : 1;
    const int unitsPerBox = shape.boxWidth / unitPixels;
    const BoxOrderBytes bytes = boxOrderBytes(shape, unitPixels, shape.backward);
    const Vector place = W::load16(bytes.place);
    const Vector kept = W::load16(bytes.keep);
    const Vector reciprocal = W::broadcast16(static_cast<std::uint16_t>(shape.reciprocal));

    alignas(16) std::uint16_t units[4 * kSpanPixels];
    const std::int64_t boxesPerChunk = kSpanPixels / shape.boxWidth;
    for (std::int64_t first = 0; first < count; first += boxesPerChunk) {
        const std::int64_t boxes = std::min(boxesPerChunk, count - first);
        const std::int64_t lowestBox = shape.backward ? count - first - boxes : first;
        const unsigned char* span = source + lowestBox * shape.boxWidth * sourceBytes;
        if (unitPixels == 2) {
            sumSpan<V, 2>(units, span, boxes * shape.boxWidth, rowStep, shape.boxHeight,
                          shape.source, bytes.unit);
        } else {
            sumSpan<V, 1>(units, span, boxes * shape.boxWidth, rowStep, shape.boxHeight,
                          shape.source, bytes.unit);
        }

        // A backward row takes the chunk's boxes last first: four neighbouring boxes are
        // placed mirrored.
        const auto box = [&](std::int64_t t) { return shape.backward ? boxes - 1 - t : t; };
        std::int64_t t = 0;
        for (; t + 4 <= boxes; t += 4) {
            const std::int64_t lowest = shape.backward ? boxes - 4 - t : t;
            const Vector out = W::shuffleBytes(
                averageFourBoxes<W>(units + 4 * lowest * unitsPerBox, unitsPerBox, reciprocal),
                place);
            unsigned char* target = destination + (first + t) * destinationBytes;
            if (destinationBytes == 4) {
                W::store16(target, mergeKept<W>(out, W::load16(target), kept));
            } else {
                W::store12(target, out);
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

template <typename V>
POCKETLAUNCH_KERNEL_TARGET void averageBoxes(const BoxShape& shape, unsigned char* destination,
                                             const unsigned char* source, std::ptrdiff_t rowStep,
                                             std::int64_t count) {
    if (shape.boxWidth == 2 && shape.destination.bytesPerPixel == 3) {
        averagePairBoxes<V, 3>(shape, destination, source, rowStep, count);
    } else if (shape.boxWidth == 2) {
        averagePairBoxes<V, 4>(shape, destination, source, rowStep, count);
    } else {
        averageBufferedBoxes<V>(shape, destination, source, rowStep, count);
    }
}

}  // namespace
}  // namespace pocketlaunch::detail
