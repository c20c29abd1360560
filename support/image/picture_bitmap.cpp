#include "support/image/picture_bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/files/error_box.h"
#include "support/files/file_access.h"
#include "support/image/image.h"
#include "support/image/tga_image.h"

namespace {

constexpr const char* kMessageText = "some file";

// Blue, green, red rows top first, each padded to a multiple of 4 bytes as bitmap rows are.
struct Conversion {
    unsigned char* rows = nullptr;
    std::size_t rowStride = 0;
    std::size_t size = 0;
};

std::size_t bitmapRowStride(std::size_t width) {
    return (width * 3 + 3) & ~std::size_t{3};
}

// Converts the loaded picture at its own size, into a cleared buffer so that padding and rows
// the picture does not fill hold zeros. rows stays nullptr when there is no memory for it.
Conversion convertToBitmapRows(Image& image, int width, int height) {
    Conversion conversion;
    conversion.rowStride = bitmapRowStride(static_cast<std::size_t>(width));
    if (conversion.rowStride > INT32_MAX || conversion.rowStride * height > INT32_MAX) {
        return conversion;
    }
    conversion.size = conversion.rowStride * static_cast<std::size_t>(height);
    conversion.rows = static_cast<unsigned char*>(std::calloc(conversion.size, 1));
    if (conversion.rows != nullptr) {
        image.copyRgbInto(conversion.rows, 0, 3, static_cast<int>(conversion.rowStride), 8, 8, 8, 0,
                          16, 8, 0, 0, width, height);
    }
    return conversion;
}

HBITMAP createBitmap(HWND window, const Conversion& conversion, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(conversion.size);
    void* bits = nullptr;
    HDC dc = GetDC(window);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(window, dc);
    if (bitmap != nullptr) std::memcpy(bits, conversion.rows, conversion.size);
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
    Conversion conversion;
    if (width != 0 && height != 0) conversion = convertToBitmapRows(*image, width, height);
    delete image;
    if (!imageTakesData) std::free(data);

    if (width == 0 || height == 0) {
        showErrorBox(kMessageText, "file not found", MB_OK);
        return nullptr;
    }
    HBITMAP bitmap =
        conversion.rows != nullptr ? createBitmap(window, conversion, width, height) : nullptr;
    std::free(conversion.rows);
    return bitmap;
}
