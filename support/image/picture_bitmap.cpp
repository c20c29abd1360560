#include "support/image/picture_bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/files/error_box.h"
#include "support/files/file_access.h"
#include "support/image/image.h"
#include "support/image/tga_image.h"

namespace pocketlaunch {

namespace {

constexpr const char* kMessageText = "some file";

std::size_t bitmapRowStride(std::size_t width) {
    return (width * 3 + 3) & ~std::size_t{3};
}

// A top-down 24-bit section of the picture's size, cleared, or nullptr (too large for the
// header's fields, or no memory).
HBITMAP createBitmap(HWND window, int width, int height, unsigned char** rows,
                     std::size_t* rowStride) {
    *rowStride = bitmapRowStride(static_cast<std::size_t>(width));
    if (*rowStride * static_cast<std::size_t>(height) > INT32_MAX) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(*rowStride * static_cast<std::size_t>(height));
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

}  // namespace

HBITMAP loadPictureBitmap(HWND window, const char* fileName) {
    unsigned char* data = nullptr;
    int size = fileName != nullptr && fileName[0] != 0 ? readWholeFile(fileName, &data) : 0;
    if (size <= 0) {
        std::free(data);
        showErrorBox(kMessageText, "file not found", MB_OK);
        return nullptr;
    }
    Image* image = createImageForFile(fileName);
    if (image == nullptr) {
        std::free(data);
        showErrorBox(kMessageText, "unknown file format", MB_OK);
        return nullptr;
    }
    // A TgaImage takes the file buffer and frees it itself; a JpegImage leaves it here.
    bool imageTakesData = dynamic_cast<TgaImage*>(image) != nullptr;
    image->loadMemory(data, size);
    int width = magnitude(image->width);
    int height = magnitude(image->height);
    HBITMAP bitmap = nullptr;
    if (width != 0 && height != 0) {
        // The picture goes straight into the section's cleared rows, at its own size: padding
        // and rows the picture does not fill stay zero, and no third copy of it is made.
        unsigned char* rows = nullptr;
        std::size_t rowStride = 0;
        bitmap = createBitmap(window, width, height, &rows, &rowStride);
        // A copy that fails (no memory to convert the picture) would pass blank rows off as the
        // picture.
        if (bitmap != nullptr &&
            image->copyRgbInto(rows, 0, 3, static_cast<int>(rowStride), 8, 8, 8, 0, 16, 8, 0, 0,
                               width, height) != kImageDone) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    delete image;
    if (!imageTakesData) std::free(data);
    if (width == 0 || height == 0) showErrorBox(kMessageText, "file not found", MB_OK);
    return bitmap;
}

}  // namespace pocketlaunch
