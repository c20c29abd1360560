// TGA pictures from hostile bytes: loaded, copied out in many layouts and sizes, row by row,
// dithered in place and copied again. The input is the whole file; the choices of the pixel
// limit, layouts and bit counts come from its last bytes, which a picture reads as pixels or
// ignores.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "fuzz/image_copies.h"
#include "support/image/tga_image.h"

namespace {

unsigned readWord(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8u;
}

void copyRowsOut(TgaImage& image, int padding) {
    int width = image.width, height = image.height;
    if (width <= 0 || height <= 0) return;
    if (!fuzz::smallEnoughToCopy(image)) return;
    int rowStride = width + padding;
    std::size_t size = static_cast<std::size_t>(rowStride) * (height - 1) + width;
    auto* rows = static_cast<unsigned char*>(std::malloc(size));
    if (rows == nullptr) return;
    fuzzCheck(image.copyRows(rows, 0, rowStride) == kImageDone, "copyRows result");
    std::free(rows);
}

// The palette as the file's bytes give it, entry by entry: the grey ramp without a colour map;
// for an 8-bit picture with one, its entries from the first index on, 5-5-5 ones widened by
// zero bits, and black outside the map. A picture of another depth uses no palette: it gives
// the grey ramp, or the file's own 256 24-bit entries when it is read in place.
void expectPaletteFromFile(TgaImage& image, bool loaded, const std::uint8_t* file,
                           std::size_t size) {
    const unsigned char* palette = image.palette();
    bool grey = true;
    for (int i = 0; i < 768; ++i) grey = grey && palette[i] == i / 3;
    bool hasMap = loaded && (file[1] & 1) != 0;
    if (!hasMap) {
        fuzzCheck(grey, "a picture without a colour map has another palette than grey");
        return;
    }
    unsigned idLength = file[0], first = readWord(file + 3), length = readWord(file + 5);
    unsigned entryBits = file[7], entryBytes = (entryBits + 7) / 8;
    if (file[16] != 8) {
        bool fileMap = size >= 18 + 768 && std::memcmp(palette, file + 18, 768) == 0;
        fuzzCheck(grey || fileMap, "a true-colour picture's palette is neither grey nor its map");
        return;
    }
    for (unsigned index = 0; index < 256; ++index) {
        unsigned char expected[3] = {0, 0, 0};
        if (index >= first && index - first < length) {
            const std::uint8_t* entry = file + 18 + idLength + (index - first) * entryBytes;
            if (entryBits == 15 || entryBits == 16) {
                unsigned value = readWord(entry);
                for (int c = 0; c < 3; ++c) {
                    expected[c] = static_cast<unsigned char>(((value >> (5 * c)) & 0x1F) << 3);
                }
            } else {
                std::memcpy(expected, entry, 3);
            }
        }
        fuzzCheck(std::memcmp(palette + 3 * index, expected, 3) == 0,
                  "a palette entry differs from the file's colour map");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput choices = fuzz::trailingChoices(data, size);
    TgaImage image;
    std::optional<int> result =
        fuzz::loadInput(image, fuzz::LoadedCopy::KeptByImage, data, size, choices);
    if (!result) return 0;
    if (*result == kImageLoadFailed) {
        fuzzCheck(image.fileData == nullptr, "a failed load keeps a buffer");
    }

    expectPaletteFromFile(image, *result == kImageDone, data, size);

    fuzz::copyAtSeveralSizes(image, choices);
    copyRowsOut(image, 0);
    copyRowsOut(image, choices.number(1, 5));
    fuzz::ditherCopyAndFree(image, choices);
    return 0;
}
