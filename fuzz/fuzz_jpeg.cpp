// JPEG pictures from hostile bytes: decoded through libjpeg, copied out in many layouts and
// sizes, dithered in place and copied again. The input is the whole file; the choices of
// the pixel limit, layouts and bit counts come from its last bytes.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/image_copies.h"
#include "support/image/jpeg_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput choices = fuzz::trailingChoices(data, size);
    JpegImage image;
    if (!fuzz::loadInput(image, fuzz::LoadedCopy::LeftToCaller, data, size, choices)) return 0;
    fuzz::copyAtSeveralSizes(image, choices);
    fuzz::ditherCopyAndFree(image, choices);
    return 0;
}
