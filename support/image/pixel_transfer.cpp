// The public transfer routines: flattened layouts in, one request out to the transfer engine.
#include "support/image/pixel_transfer.h"

#include "support/image/pixel_transfer/dither.h"
#include "support/image/pixel_transfer/transfer.h"

namespace pocketlaunch {

namespace {

using pocketlaunch::detail::BasicPixelLayout;
using pocketlaunch::detail::clampedChannel;
using pocketlaunch::detail::ditherPixels;
using pocketlaunch::detail::PixelChannel;
using pocketlaunch::detail::transferPixels;

// A flattened three-channel layout, bit counts clamped.
template <typename Byte>
BasicPixelLayout<Byte> threeChannelLayout(Byte* pixels, int bytesPerPixel, int rowStride, int bitsA,
                                          int shiftA, int bitsB, int shiftB, int bitsC, int shiftC,
                                          int width, int height) {
    // Braced return fills the layout's fields in order: pixels, bytes per pixel, row stride, the
    // three channels A, B and C, then width and height; each channel's bit count passes through
    // clampedChannel first.
    return {pixels,
            bytesPerPixel,
            rowStride,
            {clampedChannel(bitsA, shiftA), clampedChannel(bitsB, shiftB),
             clampedChannel(bitsC, shiftC)},
            width,
            height};
}

}  // namespace

// Fills only the first channel slot of each layout and asks the engine for one channel, so bits
// outside that single field of each destination pixel are left as they were.
void transferChannel(unsigned char* destination, int destinationBytesPerPixel,
                     int destinationRowStride, int destinationBits, int destinationShift,
                     int destinationWidth, int destinationHeight, const unsigned char* source,
                     int sourceBytesPerPixel, int sourceRowStride, int sourceBits, int sourceShift,
                     int sourceWidth, int sourceHeight) {
    // A zero-bit, zero-shift channel fills the two unused slots, since every layout carries three
    // channels.
    const PixelChannel none{0, 0};
    // The request lists destination layout, source layout, the number of channels to move, then
    // the palette; nullptr means source values are read straight from the source pixels.
    transferPixels({{destination,
                     destinationBytesPerPixel,
                     destinationRowStride,
                     {clampedChannel(destinationBits, destinationShift), none, none},
                     destinationWidth,
                     destinationHeight},
                    {source,
                     sourceBytesPerPixel,
                     sourceRowStride,
                     {clampedChannel(sourceBits, sourceShift), none, none},
                     sourceWidth,
                     sourceHeight},
                    1,
                    nullptr});
}

// Both sides are flattened the same way, so source channel A always pairs with destination channel
// A, B with B and C with C, whatever their shifts.
void transferRgb(unsigned char* destination, int destinationBytesPerPixel, int destinationRowStride,
                 int destinationBitsA, int destinationShiftA, int destinationBitsB,
                 int destinationShiftB, int destinationBitsC, int destinationShiftC,
                 int destinationWidth, int destinationHeight, const unsigned char* source,
                 int sourceBytesPerPixel, int sourceRowStride, int sourceBitsA, int sourceShiftA,
                 int sourceBitsB, int sourceShiftB, int sourceBitsC, int sourceShiftC,
                 int sourceWidth, int sourceHeight) {
    // Three channels and no palette: each source pixel's three fields are resampled into the
    // destination's three fields.
    transferPixels({threeChannelLayout(destination, destinationBytesPerPixel, destinationRowStride,
                                       destinationBitsA, destinationShiftA, destinationBitsB,
                                       destinationShiftB, destinationBitsC, destinationShiftC,
                                       destinationWidth, destinationHeight),
                    threeChannelLayout(source, sourceBytesPerPixel, sourceRowStride, sourceBitsA,
                                       sourceShiftA, sourceBitsB, sourceShiftB, sourceBitsC,
                                       sourceShiftC, sourceWidth, sourceHeight),
                    3, nullptr});
}

// The source is one index byte per pixel; the palette turns each index into three channel values.
void transferPaletted(unsigned char* destination, int destinationBytesPerPixel,
                      int destinationRowStride, int destinationBitsA, int destinationShiftA,
                      int destinationBitsB, int destinationShiftB, int destinationBitsC,
                      int destinationShiftC, int destinationWidth, int destinationHeight,
                      const unsigned char* sourceIndices, const unsigned char* palette,
                      int sourceRowStride, int sourceWidth, int sourceHeight) {
    // A null palette returns before any write, so the destination stays untouched rather than
    // being filled from raw indices.
    if (palette == nullptr) return;
    // Each source channel reads the whole index byte at shift 0, so all three carry the same index
    // and the palette supplies the differing values; with 3-byte entries, index 5 names the entry
    // at bytes 15 to 17.
    const PixelChannel entryByte{8, 0};
    // Source layout is fixed at one byte per pixel, and the palette pointer is passed as the
    // request's last field.
    transferPixels({threeChannelLayout(destination, destinationBytesPerPixel, destinationRowStride,
                                       destinationBitsA, destinationShiftA, destinationBitsB,
                                       destinationShiftB, destinationBitsC, destinationShiftC,
                                       destinationWidth, destinationHeight),
                    {sourceIndices,
                     1,
                     sourceRowStride,
                     {entryByte, entryByte, entryByte},
                     sourceWidth,
                     sourceHeight},
                    3,
                    palette});
}

// Unlike the transfer layouts, the dither request puts width and height before the three keep-bit
// counts, which refer to bytes 0, 1 and 2 rather than shifted fields.
void ditherReduce(unsigned char* pixels, int bytesPerPixel, int rowStride, int width, int height,
                  int keepBits0, int keepBits1, int keepBits2) {
    // One buffer serves as both input and output, so the dithering rewrites the pixels in place.
    ditherPixels(
        {pixels, bytesPerPixel, rowStride, width, height, {keepBits0, keepBits1, keepBits2}});
}

}  // namespace pocketlaunch
