// Picture objects: one interface for every picture format, a shared grey palette, the limit on
// the size of pictures, and the factory that picks the format from a file name.
#pragma once

#include <cstdint>

namespace pocketlaunch {

// Results of the image operations.
constexpr int kImageDone = 0;
constexpr int kImageLoadFailed = 1;
constexpr int kImageSaveFailed = 1;
constexpr int kImageCopyFailed = 1;
constexpr int kImageNotSupported = -1;

// Pictures of more pixels than the limit are refused by loadMemory before anything is allocated
// for them (TGA and JPEG alike), so that a small file declaring a huge picture costs neither
// gigabytes nor seconds. The default, 2^25 pixels, takes an 8K frame (7680 x 4320) or a
// 32-megapixel photo; programs that show larger pictures raise it, and
// setImagePixelLimit(UINT64_MAX) lifts it.
constexpr std::uint64_t kDefaultImagePixelLimit = std::uint64_t{1} << 25;
void setImagePixelLimit(std::uint64_t pixels);
std::uint64_t imagePixelLimit();

// 256 entries of three bytes, entry i holding i, i, i: the palette of 8-bit pictures that carry
// no colour map. Every TgaImage construction writes it.
extern unsigned char grayPalette[768];

// The base of the picture classes. Its own operations support nothing and answer -1
// (reduceDepth does nothing). The virtual operations keep this order: derived classes and
// their callers rely on the slots.
class Image {
  public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    virtual ~Image();
    // Reads the file whole and loads it. Returns 0 when loaded, 1 when the file is missing,
    // unreadable or not a picture the class can load.
    virtual int loadFile(const char* fileName);
    // Loads a whole file held in memory. Who owns data afterwards depends on the class.
    virtual int loadMemory(unsigned char* data, int size);
    // Writes pixels as an uncompressed TGA file; a negative height marks rows as top first.
    // Returns 0 when written.
    virtual int saveTga(const char* fileName, const unsigned char* pixels, int bitsPerPixel,
                        int width, int height);
    // Releases the pixels; the dimensions stay.
    virtual int freePixels();
    virtual int spareOperation();
    // One channel of the picture into a destination channel, resampled to width x height
    // (negative: the picture's size). spare is unused; callers pass 0.
    virtual int copyChannelInto(unsigned char* destination, int spare, int bytesPerPixel,
                                int rowStride, int bits, int shift, int width, int height);
    // Red, green and blue into the destination's channels A, B and C. The fourth bits and
    // shift are accepted and unused.
    virtual int copyRgbInto(unsigned char* destination, int spare, int bytesPerPixel, int rowStride,
                            int redBits, int greenBits, int blueBits, int fourthBits, int redShift,
                            int greenShift, int blueShift, int fourthShift, int width, int height);
    // Dithers the pixels in place to the given bits for the channels in bytes 0, 1 and 2.
    virtual void reduceDepth(int bits0, int bits1, int bits2);

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t imageFlag = 0;
    std::int32_t reserved = 0;
};

// A new TgaImage for a name holding ".tga", else a JpegImage for one holding ".jpg" (ASCII
// case ignored, anywhere in the name), else nullptr. The caller deletes it.
Image* createImageForFile(const char* fileName);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::createImageForFile;
using pocketlaunch::grayPalette;
using pocketlaunch::Image;
using pocketlaunch::imagePixelLimit;
using pocketlaunch::kDefaultImagePixelLimit;
using pocketlaunch::kImageCopyFailed;
using pocketlaunch::kImageDone;
using pocketlaunch::kImageLoadFailed;
using pocketlaunch::kImageNotSupported;
using pocketlaunch::kImageSaveFailed;
using pocketlaunch::setImagePixelLimit;
#endif
