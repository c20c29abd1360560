/*
 * Implements TgaImage on top of a whole TGA file kept in one malloc block, fileData, which
 * toReadableTga has already brought into the plain layout. loadMemory installs that block and
 * copies its first 12 header bytes, size, depth and descriptor into the object. The copying
 * operations read the block's own header each time through storedPicture, and hand the pixels,
 * plus palette() for 8-bit pictures, to the transfer routines. saveTga writes the object's header
 * fields with the caller's pixels, so a load before a save carries the loaded type and colour map
 * into the new file. Every reader returns early when fileData is null.
 */
#include "support/image/tga_image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/files/file_access.h"
#include "support/image/pixel_transfer.h"
#include "support/image/tga_decode.h"

namespace pocketlaunch {

using pocketlaunch::detail::kTgaColorMapSize;
using pocketlaunch::detail::kTgaHeaderSize;
using pocketlaunch::detail::kTgaTopFirst;
using pocketlaunch::detail::readTgaWord;
using pocketlaunch::detail::TgaFailure;
using pocketlaunch::detail::toReadableTga;

namespace {

// No ID field, no colour map, true colour, origin 0,0; descriptor 8.
void giveNewImageHeader(TgaImage& image) {
    // These are header bytes 0 to 11: ID length, colour-map type, image type, the map fields and
    // the origin. saveTga fills in width, height, depth and descriptor itself.
    constexpr unsigned char kNewHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(image.header, kNewHeader, sizeof kNewHeader);
    image.descriptor = 8;
}

// The picture as the copying operations describe it to the transfers, read from the file's own
// header each time. Rows stored bottom first are walked from the last stored row, so the top
// row always comes first.
struct StoredPicture {
    const unsigned char* pixels;
    int width;
    int height;
    // Holds height for top-first rows and −height otherwise; for example, a 10-row bottom-first
    // picture walks with −10.
    int walkHeight;
    int depth;
};

// file is the whole readable block, and pixels points to where its rows begin, after the header
// and any map.
StoredPicture storedPicture(const unsigned char* file, const unsigned char* pixels) {
    int width = static_cast<int>(readTgaWord(file + 12));
    int height = static_cast<int>(readTgaWord(file + 14));
    bool topFirst = (file[17] & kTgaTopFirst) != 0;
    return {pixels, width, height, topFirst ? height : -height, file[16]};
}

// Writes count bytes in pieces that an int can count; false when any piece fell short.
bool writeAll(std::FILE* file, const unsigned char* bytes, std::uint64_t count) {
    // A piece of 2^30 bytes fits an int; for example, 3 × 2^30 bytes go out as three pieces.
    constexpr std::uint64_t kPiece = 1u << 30;
    while (count > 0) {
        int piece = static_cast<int>(count < kPiece ? count : kPiece);
        // A short write stops at once; the bytes already written stay in the file.
        if (writeToFile(file, bytes, piece) != piece) return false;
        bytes += piece;
        count -= static_cast<std::uint64_t>(piece);
    }
    return true;
}

}  // namespace

// grayPalette maps index i to blue, green and red all equal to i, so 8-bit pictures without a map
// read as grey.
TgaImage::TgaImage() {
    imageFlag = 1;
    giveNewImageHeader(*this);
    for (int i = 0; i < 256; ++i) {
        grayPalette[3 * i] = grayPalette[3 * i + 1] = grayPalette[3 * i + 2] =
            static_cast<unsigned char>(i);
    }
}

TgaImage::~TgaImage() {
    std::free(fileData);
}

// On a size of zero or less, the block that readWholeFile may have returned is freed here, because
// loadMemory is never reached.
int TgaImage::loadFile(const char* fileName) {
    unsigned char* data = nullptr;
    int size = readWholeFile(fileName, &data);
    if (size <= 0) {
        std::free(data);
        return kImageLoadFailed;
    }
    return loadMemory(data, size);
}

int TgaImage::loadMemory(unsigned char* data, int size) {
    // The previous block is released first, so a failed load leaves no picture behind.
    freePixels();
    unsigned char* readable = nullptr;
    TgaFailure rejection =
        toReadableTga(data, size > 0 ? static_cast<std::size_t>(size) : 0, &readable);
    // The caller's block is freed when toReadableTga made a new block or rejected the file; when
    // the file was read in place, the block becomes fileData.
    if (readable != data) std::free(data);
    if (rejection != TgaFailure::None) {
        // Nothing of the previous picture stays: a later saveTga writes a new image's header.
        width = height = bitsPerPixel = 0;
        giveNewImageHeader(*this);
        return kImageLoadFailed;
    }
    fileData = readable;
    // header keeps only bytes 0 to 11; width, height, depth and descriptor are held in their own
    // members.
    std::memcpy(header, fileData, sizeof header);
    width = static_cast<int>(readTgaWord(fileData + 12));
    height = static_cast<int>(readTgaWord(fileData + 14));
    bitsPerPixel = fileData[16];
    descriptor = fileData[17];
    return kImageDone;
}

int TgaImage::saveTga(const char* fileName, const unsigned char* pixels, int bitsPerPixel,
                      int width, int height) {
    // A negative height means rows given top first: the file stores the row count as positive and
    // marks top-first order in the descriptor.
    std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
    if (width < 0 || width > 0xFFFF || rows > 0xFFFF || bitsPerPixel < 0 || bitsPerPixel > 0xFF) {
        return kImageSaveFailed;
    }
    // For example, 24 bits, 100 wide and 50 rows give 15000 bytes. The division comes after the
    // product, so depths under 8 round down.
    std::uint64_t pixelBytes = std::uint64_t(bitsPerPixel) * std::uint64_t(width) * rows / 8;
    if (pixelBytes > 0 && pixels == nullptr) return kImageSaveFailed;
    // Only a negative height changes descriptor, and the change stays in the object for later
    // saves.
    if (height < 0) descriptor = kTgaTopFirst;

    std::FILE* file = openFile(fileName, kOpenWrite);
    if (file == nullptr) return kImageSaveFailed;
    unsigned char fileHeader[kTgaHeaderSize];
    std::memcpy(fileHeader, header, sizeof header);
    // A header that announces a colour map gets the loaded picture's map after it, so the file
    // reads back as the same picture; without a map at hand the header announces none.
    bool announcesMap = (header[1] & 1) != 0;
    // The map comes from fileData, where the readable layout always holds 768 bytes of 256 blue,
    // green, red entries.
    const unsigned char* map = announcesMap && fileData != nullptr ? palette() : nullptr;
    if (announcesMap && map == nullptr) {
        fileHeader[1] = 0;
        std::memset(fileHeader + 3, 0, 5);  // first index, length, entry size
    }
    fileHeader[12] = static_cast<unsigned char>(width & 0xFF);
    fileHeader[13] = static_cast<unsigned char>(width >> 8);
    fileHeader[14] = static_cast<unsigned char>(rows & 0xFF);
    fileHeader[15] = static_cast<unsigned char>(rows >> 8);
    fileHeader[16] = static_cast<unsigned char>(bitsPerPixel);
    fileHeader[17] = descriptor;
    // Each part is written only if the one before it succeeded; fflush and ferror catch errors the
    // stream buffered.
    bool written = writeAll(file, fileHeader, sizeof fileHeader) &&
                   (map == nullptr || writeAll(file, map, kTgaColorMapSize)) &&
                   writeAll(file, pixels, pixelBytes) && std::fflush(file) == 0 &&
                   !std::ferror(file);
    // The file is closed whatever the outcome.
    closeFile(file);
    return written ? kImageDone : kImageSaveFailed;
}

int TgaImage::freePixels() {
    std::free(fileData);
    fileData = nullptr;
    return kImageDone;
}

int TgaImage::copyChannelInto(unsigned char* destination, int, int bytesPerPixel, int rowStride,
                              int bits, int shift, int width, int height) {
    if (fileData == nullptr) return kImageDone;
    StoredPicture source = storedPicture(fileData, pixelStart());
    // Only depths 8, 16, 24 and 32 are transferred; any other depth leaves destination untouched
    // and still returns kImageDone.
    switch (source.depth) {
        case 8:
            transferPaletted(destination, bytesPerPixel, rowStride, 0, 0, 0, 0, bits, shift, width,
                             height, source.pixels, palette(), source.width, source.width,
                             source.walkHeight);
            break;
        case 16:
            transferChannel(destination, bytesPerPixel, rowStride, bits, shift, width, height,
                            source.pixels, 2, source.width * 2, 5, 0, source.width,
                            source.walkHeight);
            break;
        case 24:
            transferChannel(destination, bytesPerPixel, rowStride, bits, shift, width, height,
                            source.pixels, 3, source.width * 3, 8, 0, source.width,
                            source.walkHeight);
            break;
        case 32:
            transferChannel(destination, bytesPerPixel, rowStride, bits, shift, width, height,
                            source.pixels, 4, source.width * 4, 8, 24, source.width,
                            source.walkHeight);
            break;
        default:
            break;
    }
    return kImageDone;
}

int TgaImage::copyRgbInto(unsigned char* destination, int, int bytesPerPixel, int rowStride,
                          int redBits, int greenBits, int blueBits, int, int redShift,
                          int greenShift, int blueShift, int, int width, int height) {
    if (fileData == nullptr) return kImageDone;
    StoredPicture source = storedPicture(fileData, pixelStart());
    // 8-bit pictures go through palette(), so they are coloured by the file's map or by
    // grayPalette.
    if (source.depth == 8) {
        transferPaletted(destination, bytesPerPixel, rowStride, redBits, redShift, greenBits,
                         greenShift, blueBits, blueShift, width, height, source.pixels, palette(),
                         source.width, source.width, source.walkHeight);
        return kImageDone;
    }
    // The values passed give 16-bit pixels 5-bit channels with red at bit 10, green at 5 and blue
    // at 0, and give 24- and 32-bit pixels 8-bit channels with red at 16, green at 8 and blue at
    // 0.
    bool fiveBit = source.depth == 16;
    if (!fiveBit && source.depth != 24 && source.depth != 32) return kImageDone;
    int pixelBytes = source.depth / 8;
    int bits = fiveBit ? 5 : 8;
    transferRgb(destination, bytesPerPixel, rowStride, redBits, redShift, greenBits, greenShift,
                blueBits, blueShift, width, height, source.pixels, pixelBytes,
                source.width * pixelBytes, bits, fiveBit ? 10 : 16, bits, fiveBit ? 5 : 8, bits, 0,
                source.width, source.walkHeight);
    return kImageDone;
}

// Works in place on fileData, so the reduced colours persist in later copies and saves. It passes
// the plain height, so rows are handled in stored order.
void TgaImage::reduceDepth(int blueBits, int greenBits, int redBits) {
    if (fileData == nullptr) return;
    StoredPicture source = storedPicture(fileData, pixelStart());
    if (source.depth != 24 && source.depth != 32) return;
    int pixelBytes = source.depth / 8;
    ditherReduce(pixelStart(), pixelBytes, source.width * pixelBytes, source.width, source.height,
                 blueBits, greenBits, redBits);
}

// Each stored row is taken as width bytes at offset i × width. For bottom-first files, stored row
// i goes to destination row height − 1 − i; for example, with height 3, stored row 0 lands in row
// 2.
int TgaImage::copyRows(unsigned char* destination, int, int destinationRowStride) {
    if (fileData == nullptr || destination == nullptr) return kImageDone;
    bool topFirst = (fileData[17] & kTgaTopFirst) != 0;
    const unsigned char* rows = pixelStart();
    for (int i = 0; i < height; ++i) {
        int row = topFirst ? i : height - 1 - i;
        std::memcpy(destination + std::ptrdiff_t{row} * destinationRowStride,
                    rows + std::ptrdiff_t{i} * width, static_cast<std::size_t>(width));
    }
    return kImageDone;
}

// Falls back to grayPalette when there is no fileData, so the result is never null.
unsigned char* TgaImage::palette() {
    return fileData != nullptr && hasColorMap() ? fileData + kTgaHeaderSize : grayPalette;
}

// Reads fileData directly, so callers check it for null first.
bool TgaImage::hasColorMap() const {
    return (fileData[1] & 1) != 0;
}

// Pixels follow the 18-byte header and, when there is a map, its 768 bytes; the readable layout
// guarantees both sizes.
unsigned char* TgaImage::pixelStart() const {
    return fileData + kTgaHeaderSize + (hasColorMap() ? kTgaColorMapSize : 0);
}

}  // namespace pocketlaunch
