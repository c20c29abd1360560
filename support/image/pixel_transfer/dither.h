// Error-diffusion dithering of 8-bit channel bytes in place, behind ditherReduce.
#pragma once

namespace pocketlaunch::detail {

// One call of ditherReduce: bytes 0, 1 and 2 of each pixel keep keepBits[0..2] bits.
struct DitherRequest {
    unsigned char* pixels;
    int bytesPerPixel;
    int rowStride;
    int width;
    int height;
    int keepBits[3];
};

// Rounds each channel byte to its kept bits, carrying the rounding error along a serpentine
// walk (even rows right to left). A null or empty picture, or a pixel size of no word, is left
// alone.
void ditherPixels(const DitherRequest& request);

}  // namespace pocketlaunch::detail
