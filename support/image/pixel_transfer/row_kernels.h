// The 1:1 row kernels, written once over a vector-operations type (simd.h) and built by each
// instruction set's file under its target: that file defines POCKETLAUNCH_KERNEL_TARGET and
// calls rowKernels<its vectors>(). Everything here has internal linkage, so that the same
// template built for two targets never meets at link time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "support/image/pixel_transfer/box_kernels.h"
#include "support/image/pixel_transfer/kernel_steps.h"
#include "support/image/pixel_transfer/simd.h"
#include "support/image/pixel_transfer/vector_path.h"

namespace pocketlaunch::detail {
namespace {

// The groups of the step at destination pixel i, shuffled.
template <typename V, int SourceBytes>
POCKETLAUNCH_KERNEL_TARGET inline typename V::Vector shuffledStep(const unsigned char* source,
                                                                  std::int64_t count, bool backward,
                                                                  typename V::Vector shuffle,
                                                                  std::int64_t i) {
    const std::int64_t group = backward ? count - 4 - i : i;
    const std::ptrdiff_t stride = backward ? -4 * SourceBytes : 4 * SourceBytes;
    return V::shuffleBytes(V::loadGroups(source + group * SourceBytes, stride), shuffle);
}

// One group of four pixels at destination pixel i, reading and writing exactly their own bytes.
template <typename W, int SourceBytes, int DestinationBytes>
POCKETLAUNCH_KERNEL_TARGET inline void exactGroup(unsigned char* destination,
                                                  const unsigned char* source, std::int64_t count,
                                                  bool backward, typename W::Vector shuffle,
                                                  typename W::Vector kept, std::int64_t i) {
    const unsigned char* pixels = source + (backward ? count - 4 - i : i) * SourceBytes;
    const auto out = W::shuffleBytes(loadFourPixels<W>(pixels, 4 * SourceBytes), shuffle);
    unsigned char* target = destination + i * DestinationBytes;
    if constexpr (DestinationBytes == 4) {
        W::store16(target, mergeKept<W>(out, W::load16(target), kept));
    } else {
        W::store12(target, out);
    }
}

// Four pixels a group: one 16-byte load, one shuffle, one store. A 3-byte destination gets every
// byte written, and the bytes a store spills into the next pixels are rewritten by the next step;
// a 4-byte destination merges its kept byte back in.
template <typename V, int SourceBytes, int DestinationBytes>
POCKETLAUNCH_KERNEL_TARGET PixelSpan shuffleSteps(const ShuffleOrder& order,
                                                  unsigned char* destination,
                                                  const unsigned char* source, std::int64_t count) {
    using Vector = typename V::Vector;
    constexpr std::int64_t kStep = 4 * V::kGroups;
    constexpr std::int64_t kDestinationGroup = 4 * DestinationBytes;
    // A group reads 16 bytes from its first pixel, `overread` pixels past its own four.
    constexpr std::int64_t overread = ceilDivide(16, SourceBytes) - 4;
    const std::int64_t storeEnd =
        count - ceilDivide(V::storeReach(kDestinationGroup), DestinationBytes);
    // A local copy: the row's stores could otherwise be taken to change it.
    const bool backward = order.backward;
    const PixelSpan steps = backward
                                ? stepSpan(overread, std::min(count - kStep, storeEnd), kStep)
                                : stepSpan(0, std::min(count - kStep - overread, storeEnd), kStep);
    const Vector shuffle = V::broadcastGroup(order.order);
    const Vector kept = V::broadcastGroup(order.keep);
    std::int64_t i = steps.first;
    if constexpr (DestinationBytes == 3) {
        // Four steps at once leave as whole stores, which neither overlap nor cross more cache
        // lines than they must.
        for (; i + 3 * kStep < steps.end; i += 4 * kStep) {
            Vector run[4];
            for (int k = 0; k < 4; ++k) {
                run[k] =
                    shuffledStep<V, SourceBytes>(source, count, backward, shuffle, i + k * kStep);
            }
            V::storeTwelves(destination + 3 * i, run);
        }
    }
    for (; i < steps.end; i += kStep) {
        Vector out = shuffledStep<V, SourceBytes>(source, count, backward, shuffle, i);
        unsigned char* target = destination + i * DestinationBytes;
        if constexpr (DestinationBytes == 4) {
            out = mergeKept<V>(out, V::loadGroups(target, kDestinationGroup), kept);
        }
        V::storeGroups(target, kDestinationGroup, out);
    }
    if (count < 4) return steps;
    // The ends that whole steps cannot reach without reading or writing past the row, a group
    // at a time; the last group ends with the row and may redo a few pixels.
    using W = typename V::OneGroup;
    const typename W::Vector groupShuffle = W::load16(order.order);
    const typename W::Vector groupKept = W::load16(order.keep);
    for (const PixelSpan end : {PixelSpan{0, steps.first}, PixelSpan{steps.end, count}}) {
        for (std::int64_t j = end.first; j < end.end; j += 4) {
            exactGroup<W, SourceBytes, DestinationBytes>(destination, source, count, backward,
                                                         groupShuffle, groupKept,
                                                         std::min(j, count - 4));
        }
    }
    return {0, count};
}

template <typename V>
POCKETLAUNCH_KERNEL_TARGET PixelSpan shuffleRow(const ShuffleOrder& order,
                                                unsigned char* destination,
                                                const unsigned char* source, std::int64_t count) {
    if (order.sourceBytes == 3) {
        return order.destinationBytes == 3
                   ? shuffleSteps<V, 3, 3>(order, destination, source, count)
                   : shuffleSteps<V, 3, 4>(order, destination, source, count);
    }
    return order.destinationBytes == 3 ? shuffleSteps<V, 4, 3>(order, destination, source, count)
                                       : shuffleSteps<V, 4, 4>(order, destination, source, count);
}

// One channel of eight pixels in 16-bit lanes, widened to 8 bits.
template <typename V>
POCKETLAUNCH_KERNEL_TARGET inline typename V::Vector channelLanes(typename V::Vector words,
                                                                  int bits, int shift,
                                                                  typename V::Vector mask) {
    return V::shiftLeft16(V::bitAnd(V::shiftRight16(words, shift), mask), 8 - bits);
}

// Eight pixels a group: the channels are computed in 16-bit lanes, packed to bytes (A and B in
// one register, C in another) and shuffled into the destination pixels.
template <typename V, int DestinationBytes>
POCKETLAUNCH_KERNEL_TARGET std::int64_t expandSteps(const PackedOrder& order,
                                                    unsigned char* destination,
                                                    const unsigned char* source,
                                                    std::int64_t count) {
    using Vector = typename V::Vector;
    constexpr std::int64_t kStep = 8 * V::kGroups;
    constexpr std::ptrdiff_t kDestinationGroup = 8 * DestinationBytes;
    // Local copies, which the stores below cannot be taken to change: the shift counts and the
    // direction stay in registers.
    const bool backward = order.backward;
    int width[3], shift[3];
    Vector mask[3];
    for (int c = 0; c < 3; ++c) {
        width[c] = order.bits[c];
        shift[c] = order.shifts[c];
        mask[c] = V::broadcast16(static_cast<std::uint16_t>((1 << order.bits[c]) - 1));
    }
    Vector first[2], second[2], kept[2];
    for (int k = 0; k < 2; ++k) {
        first[k] = V::broadcastGroup(order.fromFirst[k]);
        second[k] = V::broadcastGroup(order.fromSecond[k]);
        kept[k] = V::broadcastGroup(order.keep[k]);
    }
    const std::ptrdiff_t sourceStride = backward ? -16 : 16;
    const std::int64_t end = count / kStep * kStep;
    for (std::int64_t i = 0; i < end; i += kStep) {
        const std::int64_t group = backward ? count - 8 - i : i;
        const Vector words = V::loadGroups(source + group * 2, sourceStride);
        const Vector ab = V::narrow16(channelLanes<V>(words, width[0], shift[0], mask[0]),
                                      channelLanes<V>(words, width[1], shift[1], mask[1]));
        const Vector cc =
            V::narrow16(channelLanes<V>(words, width[2], shift[2], mask[2]), V::zero());
        unsigned char* out = destination + i * DestinationBytes;
        const Vector low = V::bitOr(V::shuffleBytes(ab, first[0]), V::shuffleBytes(cc, second[0]));
        const Vector high = V::bitOr(V::shuffleBytes(ab, first[1]), V::shuffleBytes(cc, second[1]));
        if constexpr (DestinationBytes == 4) {
            V::storeGroups(out, kDestinationGroup,
                           mergeKept<V>(low, V::loadGroups(out, kDestinationGroup), kept[0]));
            V::storeGroups(out + 16, kDestinationGroup,
                           mergeKept<V>(high, V::loadGroups(out + 16, kDestinationGroup), kept[1]));
        } else {
            V::storeGroups(out, kDestinationGroup, low);
            V::storeGroupsLow8(out + 16, kDestinationGroup, high);
        }
    }
    return end;
}

template <typename V>
POCKETLAUNCH_KERNEL_TARGET std::int64_t expandPacked(const PackedOrder& order,
                                                     unsigned char* destination,
                                                     const unsigned char* source,
                                                     std::int64_t count) {
    return order.destinationBytes == 3 ? expandSteps<V, 3>(order, destination, source, count)
                                       : expandSteps<V, 4>(order, destination, source, count);
}

template <typename V>
RowKernels rowKernels(VectorPath path) {
    return {path, shuffleRow<V>, expandPacked<V>, averageBoxes<V>, nullptr};
}

}  // namespace
}  // namespace pocketlaunch::detail
