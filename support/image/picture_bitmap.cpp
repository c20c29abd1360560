#include "support/image/picture_bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "support/files/error_box.h"
#include "support/files/file_access.h"
#include "support/image/image.h"
#include "support/image/jpeg_decode.h"
#include "support/image/jpeg_glue.h"
#include "support/image/jpeg_image.h"
#include "support/image/tga_image.h"

#include <jpeglib.h>

namespace pocketlaunch {

using pocketlaunch::detail::decodeJpegInto;
using pocketlaunch::detail::JpegDestination;
using pocketlaunch::detail::JpegFailure;

namespace {

constexpr const char* kMessageText = "some file";

// In 64 bits: a row and the rows together pass 4 GiB, where size_t has 32 bits, long before a
// width or height passes an int.
std::uint64_t bitmapRowStride(int width) {
    return (std::uint64_t(width) * 3 + 3) & ~std::uint64_t{3};
}

// A top-down 24-bit section of the picture's size, cleared, or nullptr (too large for the
// header's fields, or no memory).
HBITMAP createBitmap(HWND window, int width, int height, unsigned char** rows,
                     std::size_t* rowStride) {
    std::uint64_t stride = bitmapRowStride(width);
    std::uint64_t bytes = stride * std::uint64_t(height);
    if (bytes > INT32_MAX) return nullptr;
    *rowStride = static_cast<std::size_t>(stride);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
    void* bits = nullptr;
    HDC dc = GetDC(window);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(window, dc);
    *rows = static_cast<unsigned char*>(bits);
    return bitmap;
}

int magnitude(int value) {
    return value < 0 ? -value : value;
}

// A colour or grey JPEG decoded straight into a new bitmap's rows: libjpeg-turbo writes blue,
// green, red itself, so the picture needs no pixels of its own and no copy. Inks (CMYK) need
// the picture's own conversion, and a libjpeg without turbo's colour extensions cannot write
// blue first: those are declined.
class BitmapRows final : public JpegDestination {
  public:
    explicit BitmapRows(HWND window) : window_(window) {}

    bool chooseColours(jpeg_decompress_struct& info) override {
#ifdef JCS_EXTENSIONS
        J_COLOR_SPACE source = info.jpeg_color_space;
        if (source != JCS_GRAYSCALE && source != JCS_YCbCr && source != JCS_RGB) return false;
        info.out_color_space = JCS_EXT_BGR;
        return true;
#else
        (void)info;
        return false;
#endif
    }

    unsigned char* rows(const jpeg_decompress_struct& info, std::size_t* rowStride) override {
        unsigned char* rows = nullptr;
        bitmap_ = createBitmap(window_, static_cast<int>(info.output_width),
                               static_cast<int>(info.output_height), &rows, rowStride);
        return bitmap_ != nullptr ? rows : nullptr;
    }

    // The bitmap once rows were handed out (rows a failed decode never reached are cleared),
    // else nullptr.
    HBITMAP bitmap() const {
        return bitmap_;
    }

  private:
    HWND window_;
    HBITMAP bitmap_ = nullptr;
};

// The picture loaded into the image, copied at its own size into a new bitmap's cleared rows:
// padding and rows the picture does not fill stay zero, and no third copy of it is made.
HBITMAP bitmapThroughThePicture(HWND window, Image& image, unsigned char* data, int size) {
    image.loadMemory(data, size);
    int width = magnitude(image.width);
    int height = magnitude(image.height);
    if (width == 0 || height == 0) return nullptr;
    unsigned char* rows = nullptr;
    std::size_t rowStride = 0;
    HBITMAP bitmap = createBitmap(window, width, height, &rows, &rowStride);
    // A copy that fails (no memory to convert the picture) would pass blank rows off as the
    // picture.
    if (bitmap != nullptr && image.copyRgbInto(rows, 0, 3, static_cast<int>(rowStride), 8, 8, 8, 0,
                                               16, 8, 0, 0, width, height) != kImageDone) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

// The JPEG straight into a bitmap, or false when it was declined and must go through the
// picture.
bool bitmapStraightFromJpeg(HWND window, const unsigned char* data, int size, HBITMAP* bitmap) {
    BitmapRows rows(window);
    JpegFailure failure = decodeJpegInto(rows, data, static_cast<std::size_t>(size));
    *bitmap = rows.bitmap();
    return failure != JpegFailure::Declined;
}

// A JPEG file of more bytes than any picture within the limits may have would be refused once
// read; it is refused unread, so that it costs neither its size in memory nor the time to read
// it.
bool jpegFilePastDataLimit(const char* fileName) {
    std::FILE* file = openFile(fileName, kOpenRead);
    if (file == nullptr) return false;
    long long size = pocketlaunch::detail::platformFileSize(file);
    closeFile(file);
    return size > 0 && static_cast<std::uint64_t>(size) >
                           pocketlaunch::detail::jpegDataLimit(imagePixelLimit());
}

}  // namespace

HBITMAP loadPictureBitmap(HWND window, const char* fileName) {
    bool named = fileName != nullptr && fileName[0] != 0;
    // Made before the read, which a JPEG's size may spare; its failure is reported after the
    // read's, in the same order as ever.
    Image* image = named ? createImageForFile(fileName) : nullptr;
    bool jpeg = dynamic_cast<JpegImage*>(image) != nullptr;
    unsigned char* data = nullptr;
    int size =
        named && !(jpeg && jpegFilePastDataLimit(fileName)) ? readWholeFile(fileName, &data) : 0;
    if (size <= 0) {
        std::free(data);
        delete image;
        showErrorBox(kMessageText, "file not found", MB_OK);
        return nullptr;
    }
    if (image == nullptr) {
        std::free(data);
        showErrorBox(kMessageText, "unknown file format", MB_OK);
        return nullptr;
    }
    // A TgaImage takes the file buffer and frees it itself; a JpegImage leaves it here.
    bool imageTakesData = dynamic_cast<TgaImage*>(image) != nullptr;
    HBITMAP bitmap = nullptr;
    if (!jpeg || !bitmapStraightFromJpeg(window, data, size, &bitmap)) {
        bitmap = bitmapThroughThePicture(window, *image, data, size);
    }
    delete image;
    if (!imageTakesData) std::free(data);
    // Whatever failed, from a damaged file to memory running out, the user learns of it.
    if (bitmap == nullptr) showErrorBox(kMessageText, "file not found", MB_OK);
    return bitmap;
}

}  // namespace pocketlaunch
