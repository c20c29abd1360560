// The pixel engine: copies between pixel layouts with box resampling, palette expansion and
// error-diffusion dithering. Layouts are passed flattened, destination first: pixels,
// bytesPerPixel, rowStride, (bits, shift) per channel, width, height. Pixels are little-endian
// words of 1 to 4 bytes. A negative source width or height walks that axis backwards; a
// negative destination width or height stands for the source's size on that axis.
// Channel bit counts are 0 to 8 (larger counts act as 8); destination bits outside the written
// channels keep their values. An empty or null source or destination (or palette) writes nothing.
// Source and destination must not overlap: overlapping buffers are not supported.
#pragma once

namespace pocketlaunch {

// Moves one channel.
void transferChannel(unsigned char* destination, int destinationBytesPerPixel,
                     int destinationRowStride, int destinationBits, int destinationShift,
                     int destinationWidth, int destinationHeight, const unsigned char* source,
                     int sourceBytesPerPixel, int sourceRowStride, int sourceBits, int sourceShift,
                     int sourceWidth, int sourceHeight);

// Moves three channels: source A to destination A, B to B, C to C.
void transferRgb(unsigned char* destination, int destinationBytesPerPixel, int destinationRowStride,
                 int destinationBitsA, int destinationShiftA, int destinationBitsB,
                 int destinationShiftB, int destinationBitsC, int destinationShiftC,
                 int destinationWidth, int destinationHeight, const unsigned char* source,
                 int sourceBytesPerPixel, int sourceRowStride, int sourceBitsA, int sourceShiftA,
                 int sourceBitsB, int sourceShiftB, int sourceBitsC, int sourceShiftC,
                 int sourceWidth, int sourceHeight);

// Expands one-byte indices through a table of 3-byte entries: entry byte 2 feeds A, byte 1 B,
// byte 0 C.
void transferPaletted(unsigned char* destination, int destinationBytesPerPixel,
                      int destinationRowStride, int destinationBitsA, int destinationShiftA,
                      int destinationBitsB, int destinationShiftB, int destinationBitsC,
                      int destinationShiftC, int destinationWidth, int destinationHeight,
                      const unsigned char* sourceIndices, const unsigned char* palette,
                      int sourceRowStride, int sourceWidth, int sourceHeight);

// Dithers bytes 0, 1 and 2 of each pixel in place to keepBits0..2 significant bits, carrying
// the rounding error along a serpentine walk (even rows right to left).
void ditherReduce(unsigned char* pixels, int bytesPerPixel, int rowStride, int width, int height,
                  int keepBits0, int keepBits1, int keepBits2);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::ditherReduce;
using pocketlaunch::transferChannel;
using pocketlaunch::transferPaletted;
using pocketlaunch::transferRgb;
#endif
