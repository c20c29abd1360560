// JPEG pictures from hostile bytes: decoded through libjpeg, copied out in many layouts and
// sizes, dithered in place and copied again. The input is the whole file; the choices of
// the pixel limit, layouts and bit counts come from its last bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "fuzz/image_copies.h"
#include "support/image/jpeg_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > INT32_MAX) return 0;
    FuzzInput choices = fuzz::trailingChoices(data, size);
    setImagePixelLimit(fuzz::pixelLimitFromInput(choices));

    // The image leaves the copy with the caller.
    unsigned char* file = fuzz::exactFileCopy(data, size);
    if (file == nullptr) return 0;
    JpegImage image;
    int result = image.loadMemory(file, static_cast<int>(size));
    fuzzCheck(result == kImageDone || result == kImageLoadFailed, "loadMemory result");
    if (result == kImageDone) {
        fuzzCheck(std::uint64_t(image.width) * std::uint64_t(image.height) <= imagePixelLimit(),
                  "a picture over the pixel limit loaded");
    }
    std::free(file);

    fuzz::copyAtSeveralSizes(image, choices);
    if (fuzz::smallEnoughToCopy(image)) {
        image.reduceDepth(choices.number(0, 8), choices.number(0, 8), choices.number(0, 8));
    }
    fuzz::copyInto(image, fuzz::kFixedDestinations[0], -1, -1, 0);
    fuzz::copyInto(image, fuzz::kFixedDestinations[1], choices.number(1, 32), -1, 1);

    image.freePixels();
    fuzz::copyInto(image, fuzz::kFixedDestinations[0], 4, 4, 0);
    return 0;
}
