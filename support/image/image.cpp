/*
 * Holds the pixel limit, the storage of the grey palette and the base Image operations. Each base
 * operation answers kImageNotSupported, so a derived class that overrides only some of them still
 * gives a defined answer for the others.
 */
#include "support/image/image.h"

namespace pocketlaunch {

// Zero storage until TgaImage construction fills it.
unsigned char grayPalette[768];

namespace {

// imagePixelLimit reads it at the start of each load, so a change affects only later loads.
std::uint64_t pixelLimit = kDefaultImagePixelLimit;

}  // namespace

void setImagePixelLimit(std::uint64_t pixels) {
    pixelLimit = pixels;
}

std::uint64_t imagePixelLimit() {
    return pixelLimit;
}

Image::~Image() = default;

int Image::loadFile(const char*) {
    return kImageNotSupported;
}

int Image::loadMemory(unsigned char*, int) {
    return kImageNotSupported;
}

int Image::saveTga(const char*, const unsigned char*, int, int, int) {
    return kImageNotSupported;
}

int Image::freePixels() {
    return kImageNotSupported;
}

int Image::spareOperation() {
    return kImageNotSupported;
}

int Image::copyChannelInto(unsigned char*, int, int, int, int, int, int, int) {
    return kImageNotSupported;
}

int Image::copyRgbInto(unsigned char*, int, int, int, int, int, int, int, int, int, int, int, int,
                       int) {
    return kImageNotSupported;
}

void Image::reduceDepth(int, int, int) {}

}  // namespace pocketlaunch
