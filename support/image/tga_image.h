// Truevision TGA pictures: read from a whole file held in memory, written uncompressed.
#pragma once

#include "support/image/image.h"

namespace pocketlaunch {

class TgaImage : public Image {
  public:
    TgaImage();
    ~TgaImage() override;

    int loadFile(const char* fileName) override;
    // Takes data (a malloc block) in every case and frees it when done with it. A file that is
    // not a picture it can read, is shorter than its header says or has more pixels than
    // imagePixelLimit() gives 1, an empty picture and the header and descriptor of a new image.
    // Files in the plain layout are read in place; the other variants (ID field, other colour
    // maps, run-length encoding, right-to-left rows, 15-bit, grey with alpha) are decoded once
    // into that layout here, and header, descriptor and bitsPerPixel then describe that layout.
    int loadMemory(unsigned char* data, int size) override;
    // Writes header, width, height, depth, descriptor, the loaded picture's colour map when the
    // header announces one, and the pixel bytes. Returns 1 when the file cannot be written
    // whole, or the size does not fit the file's fields or pixels are missing (nothing written),
    // else 0.
    int saveTga(const char* fileName, const unsigned char* pixels, int bitsPerPixel, int width,
                int height) override;
    int freePixels() override;
    int copyChannelInto(unsigned char* destination, int spare, int bytesPerPixel, int rowStride,
                        int bits, int shift, int width, int height) override;
    int copyRgbInto(unsigned char* destination, int spare, int bytesPerPixel, int rowStride,
                    int redBits, int greenBits, int blueBits, int fourthBits, int redShift,
                    int greenShift, int blueShift, int fourthShift, int width, int height) override;
    // Counts for the bytes blue, green and red; 24- and 32-bit pictures only.
    void reduceDepth(int blueBits, int greenBits, int redBits) override;
    // Copies width bytes of each row, top row first, to rows destinationRowStride apart.
    virtual int copyRows(unsigned char* destination, int spare, int destinationRowStride);
    // The file's 256-entry colour map (blue, green, red), or grayPalette without one. Writable,
    // as both are: a change recolours the picture, or every picture without a map until the next
    // TgaImage writes grayPalette again.
    virtual unsigned char* palette();

    unsigned char* fileData = nullptr;
    unsigned char header[12];
    unsigned char descriptor;

  private:
    bool hasColorMap() const;
    unsigned char* pixelStart() const;
};

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::TgaImage;
#endif
