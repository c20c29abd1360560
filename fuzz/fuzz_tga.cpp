// TGA pictures from hostile bytes: loaded, copied out in many layouts and sizes, row by row,
// dithered in place and copied again. The input is the whole file; the choices of the pixel
// limit, layouts and bit counts come from its last bytes, which a picture reads as pixels or
// ignores.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "fuzz/image_copies.h"
#include "support/image/tga_image.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > INT32_MAX) return 0;
    FuzzInput choices = fuzz::trailingChoices(data, size);
    setImagePixelLimit(fuzz::pixelLimitFromInput(choices));

    // The image takes the copy it loads from and frees it.
    unsigned char* file = fuzz::exactFileCopy(data, size);
    if (file == nullptr) return 0;
    TgaImage image;
    int result = image.loadMemory(file, static_cast<int>(size));
    fuzzCheck(result == kImageDone || result == kImageLoadFailed, "loadMemory result");
    if (result == kImageDone) {
        fuzzCheck(std::uint64_t(image.width) * std::uint64_t(image.height) <= imagePixelLimit(),
                  "a picture over the pixel limit loaded");
    }
    if (result == kImageLoadFailed) {
        fuzzCheck(image.fileData == nullptr, "a failed load keeps a buffer");
    }

    const unsigned char* palette = image.palette();
    unsigned paletteSum = 0;
    for (int i = 0; i < 768; ++i) paletteSum += palette[i];
    (void)paletteSum;

    fuzz::copyAtSeveralSizes(image, choices);
    copyRowsOut(image, 0);
    copyRowsOut(image, choices.number(1, 5));
    if (fuzz::smallEnoughToCopy(image)) {
        image.reduceDepth(choices.number(0, 8), choices.number(0, 8), choices.number(0, 8));
    }
    fuzz::copyInto(image, fuzz::kFixedDestinations[0], -1, -1, 0);
    fuzz::copyInto(image, fuzz::kFixedDestinations[1], choices.number(1, 32), -1, 1);

    image.freePixels();
    fuzz::copyInto(image, fuzz::kFixedDestinations[0], 4, 4, 0);
    return 0;
}
