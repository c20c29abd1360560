// TGA files built byte by byte for the tests.
#pragma once

#include <algorithm>
#include <iterator>

#include "tests/image/image_test_support.h"

// Holds the fields of a TGA header plus the image ID, colour map and pixel bytes; bytes() lays
// them out in that order. The defaults describe image type 2, 24 bits deep, with no colour map; a
// test sets width, height and pixels.
struct TgaTestFile {
    unsigned char mapType = 0;
    unsigned char imageType = 2;
    // Written little-endian as two bytes each. Bits above the sixteenth are dropped.
    int mapFirst = 0;
    int mapLength = 0;
    unsigned char mapBits = 0;
    // Also written as two little-endian bytes: a width of 300 (0x012C) becomes 0x2C, then 0x01.
    int width = 0;
    int height = 0;
    unsigned char depth = 24;
    unsigned char descriptor = 0;
    // Its size goes into header byte 0, so only lengths up to 255 are stored exactly.
    Bytes id;
    Bytes map;
    Bytes pixels;

    Bytes bytes() const {
        // Bytes 8 to 11, the image's x and y origin, are always zero.
        const unsigned char header[18] = {static_cast<unsigned char>(id.size()),
                                          mapType,
                                          imageType,
                                          static_cast<unsigned char>(mapFirst & 0xFF),
                                          static_cast<unsigned char>(mapFirst >> 8),
                                          static_cast<unsigned char>(mapLength & 0xFF),
                                          static_cast<unsigned char>(mapLength >> 8),
                                          mapBits,
                                          0,
                                          0,
                                          0,
                                          0,
                                          static_cast<unsigned char>(width & 0xFF),
                                          static_cast<unsigned char>(width >> 8),
                                          static_cast<unsigned char>(height & 0xFF),
                                          static_cast<unsigned char>(height >> 8),
                                          depth,
                                          descriptor};
        // One block of the final size, filled in place.
        Bytes file(sizeof header + id.size() + map.size() + pixels.size());
        // Each copy returns the position after what it wrote, so the parts follow one another
        // without gaps.
        auto at = std::copy(std::begin(header), std::end(header), file.begin());
        at = std::copy(id.begin(), id.end(), at);
        at = std::copy(map.begin(), map.end(), at);
        std::copy(pixels.begin(), pixels.end(), at);
        return file;
    }
};
