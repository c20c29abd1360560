// Byte-channel to byte-channel rows, 1:1: a byte shuffle, four pixels per vector step.
#include "support/image/pixel_transfer/shuffle.h"

#include <cstring>

#include "support/image/pixel_transfer/simd.h"

namespace pocketlaunch::detail {

namespace {

bool sameOrder(const ByteChannelOrder& a, const ByteChannelOrder& b) {
    return a.bytesPerPixel == b.bytesPerPixel && a.offsets[0] == b.offsets[0] &&
           a.offsets[1] == b.offsets[1] && a.offsets[2] == b.offsets[2];
}

#ifdef POCKETLAUNCH_SIMD
// Pixels that a 16-byte access spans, at least the four of one step.
std::int64_t pixelsSpanningSixteenBytes(int bytesPerPixel) {
    return (16 + bytesPerPixel - 1) / bytesPerPixel;
}

// Groups of four pixels: one 16-byte load, one shuffle, one 16-byte store. A 3-byte destination
// gets every byte written, and the 4 bytes it spills into the next pixel are rewritten by the
// next step; a 4-byte destination merges its kept byte back in.
POCKETLAUNCH_TARGET_SIMD
void shuffleGroups(unsigned char* destination, const unsigned char* source, std::int64_t first,
                   std::int64_t end, std::int64_t count, int sourceBytes, int destinationBytes,
                   bool backward, const unsigned char* shuffle, const unsigned char* keep) {
    const Vector order = load16(shuffle);
    const Vector kept = load16(keep);
    const bool merge = destinationBytes == 4;
    for (std::int64_t i = first; i < end; i += 4) {
        const std::int64_t group = backward ? count - 4 - i : i;
        Vector out = shuffleBytes(load16(source + group * sourceBytes), order);
        unsigned char* target = destination + i * destinationBytes;
        if (merge) out = mergeKept(out, load16(target), kept);
        store16(target, out);
    }
}
#endif

}  // namespace

ByteShuffle::ByteShuffle(ByteChannelOrder source, ByteChannelOrder destination, bool backward)
    : source_(source),
      destination_(destination),
      backward_(backward),
      plainCopy_(!backward && source.bytesPerPixel == 3 && sameOrder(source, destination)) {
    std::memset(shuffle_, kShuffleZero, sizeof shuffle_);
    std::memset(keep_, 0xFF, sizeof keep_);
    for (int t = 0; t < 4; ++t) {
        const int from = backward ? 3 - t : t;
        for (int c = 0; c < 3; ++c) {
            const int at = t * destination.bytesPerPixel + destination.offsets[c];
            shuffle_[at] =
                static_cast<unsigned char>(from * source.bytesPerPixel + source.offsets[c]);
            keep_[at] = 0;
        }
    }
}

void ByteShuffle::convertPixels(unsigned char* destination, const unsigned char* source,
                                std::int64_t first, std::int64_t end, std::int64_t count) const {
    for (std::int64_t i = first; i < end; ++i) {
        const std::int64_t from = backward_ ? count - 1 - i : i;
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
    std::int64_t done = 0;
#ifdef POCKETLAUNCH_SIMD
    if (vectorPathsAvailable() && count >= 8) {
        // A step reads and writes 16 bytes from its lowest pixel upwards, all inside the row:
        // backward rows start a little in, forward rows stop a little short of the end.
        const std::int64_t sourceReach = pixelsSpanningSixteenBytes(source_.bytesPerPixel);
        const std::int64_t head = backward_ ? sourceReach - 4 : 0;
        std::int64_t last = count - pixelsSpanningSixteenBytes(destination_.bytesPerPixel);
        if (!backward_ && count - sourceReach < last) last = count - sourceReach;
        const std::int64_t end = last < head ? head : head + ((last - head) / 4 + 1) * 4;
        convertPixels(destination, source, 0, head, count);
        shuffleGroups(destination, source, head, end, count, source_.bytesPerPixel,
                      destination_.bytesPerPixel, backward_, shuffle_, keep_);
        done = end;
    }
#endif
    convertPixels(destination, source, done, count, count);
}

}  // namespace pocketlaunch::detail
