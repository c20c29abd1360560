#include <cstddef>
#include <new>

#include "support/files/ascii_case.h"
#include "support/image/image.h"
#include "support/image/jpeg_image.h"
#include "support/image/tga_image.h"

namespace pocketlaunch {

namespace {

// Whether lowerNeedle occurs in text with ASCII case ignored. Searching in place needs no copy
// of the name, so a name of any length is looked at whole.
bool containsIgnoringCase(const char* text, const char* lowerNeedle) {
    for (; *text != 0; ++text) {
        std::size_t i = 0;
        while (lowerNeedle[i] != 0 && pocketlaunch::detail::lowerAscii(text[i]) == lowerNeedle[i])
            ++i;
        if (lowerNeedle[i] == 0) return true;
    }
    return false;
}

}  // namespace

Image* createImageForFile(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    if (containsIgnoringCase(fileName, ".tga")) return new (std::nothrow) TgaImage;
    if (containsIgnoringCase(fileName, ".jpg")) return new (std::nothrow) JpegImage;
    return nullptr;
}

}  // namespace pocketlaunch
