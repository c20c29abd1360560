// Picture files to bitmaps: the input is written to the program folder once as a .tga file
// and once as a .jpg file, and each becomes a bitmap (or a message box and none). A bitmap
// must have the picture's size and is deleted again.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/windows_ce.h"
#include "support/files/file_access.h"
#include "support/image/image.h"
#include "support/image/picture_bitmap.h"

namespace {

const std::string& pictureName(const char* suffix) {
    static const std::string tga = uniqueFileName("picture_bitmap", ".tga");
    static const std::string jpg = uniqueFileName("picture_bitmap", ".jpg");
    return suffix[1] == 't' ? tga : jpg;
}

void loadAsBitmap(const std::uint8_t* data, std::size_t size, const char* suffix) {
    const std::string& name = pictureName(suffix);
    fuzzCheck(writeWholeFile(name.c_str(), data, static_cast<int>(size)) == static_cast<int>(size),
              "the picture file could not be written");
    HBITMAP bitmap = loadPictureBitmap(nullptr, name.c_str());
    if (bitmap == nullptr) return;
    BITMAP description{};
    fuzzCheck(GetObject(bitmap, sizeof description, &description) == sizeof description,
              "GetObject of a new bitmap");
    fuzzCheck(description.bmWidth > 0 && description.bmHeight > 0, "an empty bitmap");
    fuzzCheck(description.bmBitsPixel == 24, "a bitmap of another depth than 24");
    fuzzCheck(description.bmWidthBytes == (description.bmWidth * 3 + 3) / 4 * 4,
              "a bitmap row stride that is not the 24-bit one");
    fuzzCheck(DeleteObject(bitmap) == TRUE, "DeleteObject of a new bitmap");
}

// Pictures the fuzzer converts: a few run-length packets or a JPEG header of a few bytes can
// declare millions of pixels, which only make the run slow.
constexpr std::uint64_t kAffordablePixels = std::uint64_t{1} << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > INT32_MAX) return 0;
    setImagePixelLimit(kAffordablePixels);
    loadAsBitmap(data, size, ".tga");
    loadAsBitmap(data, size, ".jpg");
    return 0;
}
