// Internal description of one pixel transfer: the layouts, the walk's quantities computed once
// per call, and the pixel-word and channel arithmetic that every path of the transfer shares.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pocketlaunch::detail {

// A channel of a pixel word: `bits` wide (0 to 8; 0 is absent), starting at bit `shift`.
struct PixelChannel {
    int bits;
    int shift;
};

template <typename Byte>
struct BasicPixelLayout {
    Byte* pixels;
    int bytesPerPixel;
    int rowStride;
    PixelChannel channels[3];
    int width;
    int height;
};
using PixelLayout = BasicPixelLayout<unsigned char>;
using SourcePixelLayout = BasicPixelLayout<const unsigned char>;

// One call of a transfer. A paletted source has one index byte per pixel and takes its channels
// from `palette` (entry byte 2 for A, 1 for B, 0 for C, each 8 bits).
struct TransferRequest {
    PixelLayout destination;
    SourcePixelLayout source;
    int channelCount;
    const unsigned char* palette;
};

// The walk's fixed-point quantities. Everything is 64-bit so that sizes of 32,768 and more
// step exactly as smaller ones do.
struct TransferWalk {
    std::int64_t sourceWidth;
    std::int64_t sourceHeight;
    std::int64_t destinationWidth;
    std::int64_t destinationHeight;
    std::int64_t startColumn;
    std::int64_t startRow;
    int directionX;
    int directionY;
    std::int64_t stepX;
    std::int64_t stepY;
    std::int64_t boxWidth;
    std::int64_t boxHeight;
    std::uint64_t boxPixels;
    // 65536 / boxPixels, truncated; 0 marks a box too large for it, which is divided instead.
    std::uint32_t reciprocal;
    std::uint32_t keepMask;
};

// Bit counts outside 0..8 are taken as the nearest of them.
inline int clampedBits(int bits) {
    return bits < 0 ? 0 : (bits > 8 ? 8 : bits);
}

// A shift outside 0..31 names no bit of the 32-bit pixel word (shifting by it would be
// undefined): the channel is taken as absent, which is what a word zero-extended past its 32 bits
// would give for shifts of 32 and more.
inline PixelChannel clampedChannel(int bits, int shift) {
    if (shift < 0 || shift > 31) return {0, 0};
    return {clampedBits(bits), shift};
}

inline std::uint32_t channelMask(int bits) {
    return (std::uint32_t{1} << bits) - 1;
}

// Byte by byte: the word is little-endian whatever the machine, and a pixel of 1 to 3 bytes is
// never read through a wider memory access.
inline std::uint32_t readPixelWord(const unsigned char* pixel, int bytes) {
    switch (bytes) {
        case 4:
            return pixel[0] | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16 |
                   std::uint32_t{pixel[3]} << 24;
        case 3:
            return pixel[0] | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16;
        case 2:
            return pixel[0] | std::uint32_t{pixel[1]} << 8;
        case 1:
            return pixel[0];
        default:
            return 0;
    }
}

inline void writePixelWord(unsigned char* pixel, int bytes, std::uint32_t word) {
    for (int b = 0; b < bytes; ++b) pixel[b] = static_cast<unsigned char>(word >> (8 * b));
}

// The pixel word holds at most 4 bytes; larger pixels are read and written only that far.
inline int wordBytes(int bytesPerPixel) {
    return bytesPerPixel < 0 ? 0 : (bytesPerPixel > 4 ? 4 : bytesPerPixel);
}

// The destination value of a channel from the sum of its source samples over the box: widened
// to 8 bits by appending zeros, averaged by the truncated reciprocal, narrowed by dropping bits.
inline std::uint32_t boxChannelValue(std::uint64_t sum, int sourceBits, int destinationBits,
                                     const TransferWalk& walk) {
    if (walk.reciprocal != 0) {
        const std::uint32_t widened = static_cast<std::uint32_t>(sum) << (8 - sourceBits);
        return (widened * walk.reciprocal) >> (24 - destinationBits);
    }
    return static_cast<std::uint32_t>(((sum << (8 - sourceBits)) / walk.boxPixels) >>
                                      (8 - destinationBits));
}

}  // namespace pocketlaunch::detail
