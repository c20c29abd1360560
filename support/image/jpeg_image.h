// JPEG pictures, decoded through libjpeg from a whole file held in memory.
#pragma once

#include <cstddef>

#include "support/image/image.h"

namespace pocketlaunch {

class JpegImage;

namespace detail {
enum class JpegFailure;
JpegFailure decodeJpeg(JpegImage& image, const unsigned char* data, std::size_t size);
}  // namespace detail

class JpegImage : public Image {
  public:
    JpegImage();
    ~JpegImage() override;

    int loadFile(const char* fileName) override;
    // Decodes into pixels of its own; data stays the caller's on every path. Returns 1 when the
    // library rejects the data, the data is larger or the picture has more pixels than the
    // limits allow, other than 1, 3 or 4 components, more scans than a real encoder writes or
    // more work to decode (blocks walked and coded bytes read) than the budget allows, or no
    // memory is left for it; else 0.
    int loadMemory(unsigned char* data, int size) override;
    int freePixels() override;
    // Red of colour pictures, the grey level, the fourth sample of four-component pictures.
    int copyChannelInto(unsigned char* destination, int spare, int bytesPerPixel, int rowStride,
                        int bits, int shift, int width, int height) override;
    // Grey pictures give their level in all three channels; four-component (CMYK) pictures
    // their real colours. Returns 1 when no memory is left for converting CMYK, else 0.
    int copyRgbInto(unsigned char* destination, int spare, int bytesPerPixel, int rowStride,
                    int redBits, int greenBits, int blueBits, int fourthBits, int redShift,
                    int greenShift, int blueShift, int fourthShift, int width, int height) override;
    // Counts for the bytes red, green and blue. A four-component picture is first turned into
    // its real colours and stays a 24-bit picture from then on.
    void reduceDepth(int redBits, int greenBits, int blueBits) override;

    // Rows top first, width x components bytes each, no padding.
    unsigned char* pixels = nullptr;

  private:
    friend detail::JpegFailure detail::decodeJpeg(JpegImage& image, const unsigned char* data,
                                                  std::size_t size);

    // Whether the samples of a four-component picture are Adobe-inverted inks (the file carries
    // Adobe's marker) or the inks themselves.
    bool adobeInk_ = true;
};

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::JpegImage;
#endif
