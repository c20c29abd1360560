/*
 * Holds one decoded picture in pixels, filled by decodeJpeg (a friend), whose bitsPerPixel picks
 * the layout: 8 for grey, 16 for 5-bit channels, 24 for colour, 32 for four-component inks. Copies
 * into callers' buffers go through transferChannel and transferRgb. Inks reach them only after
 * inkToRgb, either into a scratch buffer per copy or once in place by reduceDepth. adobeInk_ tells
 * inkToRgb how the samples are stored.
 */
#include "support/image/jpeg_image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/files/file_access.h"
#include "support/image/ink_colors.h"
#include "support/image/jpeg_decode.h"
#include "support/image/pixel_transfer.h"

namespace pocketlaunch {

using pocketlaunch::detail::decodeJpeg;
using pocketlaunch::detail::InkSamples;
using pocketlaunch::detail::inkToRgb;
using pocketlaunch::detail::JpegFailure;

namespace {

// Adobe-marked files store their inks inverted, so inkToRgb must be told which kind it is reading.
InkSamples inkSamples(bool adobeInk) {
    return adobeInk ? InkSamples::AdobeInverted : InkSamples::Plain;
}

// Where red, green and blue sit in a decoded pixel.
struct RgbSource {
    int pixelBytes;
    int redBits, redShift, greenBits, greenShift, blueBits, blueShift;
};

// Bit shifts within a pixel: kRgb24 has red, green and blue in bytes 0, 1 and 2. kRgb555 packs 5
// bits each at 10, 5 and 0. kGrey reads its single byte as all three channels.
constexpr RgbSource kRgb24{3, 8, 0, 8, 8, 8, 16};
constexpr RgbSource kRgb555{2, 5, 10, 5, 5, 5, 0};
constexpr RgbSource kGrey{1, 8, 0, 8, 0, 8, 0};

}  // namespace

JpegImage::JpegImage() {
    imageFlag = 1;
}

JpegImage::~JpegImage() {
    std::free(pixels);
}

int JpegImage::loadFile(const char* fileName) {
    unsigned char* data = nullptr;
    // The buffer is freed here on every path, since loadMemory never keeps it.
    int size = readWholeFile(fileName, &data);
    int result = size > 0 ? loadMemory(data, size) : kImageLoadFailed;
    std::free(data);
    return result;
}

int JpegImage::loadMemory(unsigned char* data, int size) {
    // A negative size cast straight to size_t would become a huge length, so it and a null buffer
    // are passed on as zero bytes.
    std::size_t bytes = data != nullptr && size > 0 ? static_cast<std::size_t>(size) : 0;
    return decodeJpeg(*this, data, bytes) == JpegFailure::None ? kImageDone : kImageLoadFailed;
}

int JpegImage::freePixels() {
    std::free(pixels);
    pixels = nullptr;
    return kImageDone;
}

int JpegImage::copyChannelInto(unsigned char* destination, int, int bytesPerPixel, int rowStride,
                               int bits, int shift, int width, int height) {
    if (pixels == nullptr) return kImageDone;
    int sourceBits = bitsPerPixel == 16 ? 5 : 8;
    // For four-component pictures the shift of 24 selects the fourth sample of each pixel. Other
    // unknown depths copy nothing yet still report success.
    int sourceShift = bitsPerPixel == 32 ? 24 : 0;
    if (bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32) {
        int pixelBytes = bitsPerPixel / 8;
        transferChannel(destination, bytesPerPixel, rowStride, bits, shift, width, height, pixels,
                        pixelBytes, this->width * pixelBytes, sourceBits, sourceShift, this->width,
                        this->height);
    }
    return kImageDone;
}

int JpegImage::copyRgbInto(unsigned char* destination, int, int bytesPerPixel, int rowStride,
                           int redBits, int greenBits, int blueBits, int, int redShift,
                           int greenShift, int blueShift, int, int width, int height) {
    if (pixels == nullptr) return kImageDone;
    const unsigned char* source = pixels;
    unsigned char* colors = nullptr;
    RgbSource layout;
    switch (bitsPerPixel) {
        case 8:
            layout = kGrey;
            break;
        case 16:
            layout = kRgb555;
            break;
        case 24:
            layout = kRgb24;
            break;
        case 32: {
            // A scratch buffer keeps pixels as inks for later copies. For example, 1000 x 1000
            // pixels take 3,000,000 bytes here, freed after the transfer.
            std::size_t count = std::size_t(this->width) * std::size_t(this->height);
            colors = static_cast<unsigned char*>(std::malloc(count * 3));
            // The caller treats this result as a failed copy rather than as blank rows.
            if (colors == nullptr) return kImageCopyFailed;
            inkToRgb(pixels, colors, count, inkSamples(adobeInk_));
            source = colors;
            layout = kRgb24;
            break;
        }
        default:
            return kImageDone;
    }
    transferRgb(destination, bytesPerPixel, rowStride, redBits, redShift, greenBits, greenShift,
                blueBits, blueShift, width, height, source, layout.pixelBytes,
                this->width * layout.pixelBytes, layout.redBits, layout.redShift, layout.greenBits,
                layout.greenShift, layout.blueBits, layout.blueShift, this->width, this->height);
    std::free(colors);
    return kImageDone;
}

void JpegImage::reduceDepth(int redBits, int greenBits, int blueBits) {
    if (pixels == nullptr) return;
    if (bitsPerPixel == 32) {
        // The 3-byte results fill the first width x height x 3 bytes, the layout the 24-bit path
        // below reads.
        inkToRgb(pixels, pixels, std::size_t(width) * std::size_t(height), inkSamples(adobeInk_));
        bitsPerPixel = 24;
    }
    // Grey and 16-bit pictures are left undithered.
    if (bitsPerPixel != 24) return;
    ditherReduce(pixels, 3, width * 3, width, height, redBits, greenBits, blueBits);
}

}  // namespace pocketlaunch
