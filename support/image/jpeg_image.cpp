#include "support/image/jpeg_image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/files/file_access.h"
#include "support/image/ink_colors.h"
#include "support/image/jpeg_glue.h"
#include "support/image/pixel_transfer.h"

#include <jerror.h>

namespace {

// Where red, green and blue sit in a decoded pixel.
struct RgbSource {
    int pixelBytes;
    int redBits, redShift, greenBits, greenShift, blueBits, blueShift;
};

constexpr RgbSource kRgb24{3, 8, 0, 8, 8, 8, 16};
constexpr RgbSource kRgb555{2, 5, 10, 5, 5, 5, 0};
constexpr RgbSource kGrey{1, 8, 0, 8, 0, 8, 0};

// The pixel buffer of the picture the decompressor is about to deliver. Too large or no memory:
// the library's error path.
unsigned char* allocatePixels(jpeg_decompress_struct& info, std::size_t rowSize) {
    if (info.output_height != 0 && rowSize > SIZE_MAX / info.output_height) {
        ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
    }
    void* pixels = std::malloc(rowSize * info.output_height);
    if (pixels == nullptr) ERREXIT1(&info, JERR_OUT_OF_MEMORY, 1);
    return static_cast<unsigned char*>(pixels);
}

// After an error the rows not yet delivered are cleared, so that no stale heap bytes are shown.
void clearUndeliveredRows(const jpeg_decompress_struct& info, unsigned char* pixels) {
    if (pixels == nullptr) return;
    std::size_t rowSize = std::size_t{info.output_width} * info.output_components;
    std::size_t delivered = rowSize * info.output_scanline;
    std::memset(pixels + delivered, 0, rowSize * info.output_height - delivered);
}

}  // namespace

JpegImage::JpegImage() {
    imageFlag = 1;
}

JpegImage::~JpegImage() {
    std::free(pixels);
}

int JpegImage::loadFile(const char* fileName) {
    unsigned char* data = nullptr;
    int size = readWholeFile(fileName, &data);
    int result = size > 0 ? loadMemory(data, size) : kImageLoadFailed;
    std::free(data);
    return result;
}

// Only plain data lives in this frame: the error path leaves it through longjmp.
int JpegImage::loadMemory(unsigned char* data, int size) {
    freePixels();
    jpeg_decompress_struct info{};
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = jpegErrorExit;
    if (setjmp(errors.jumpBuffer) != 0) {
        clearUndeliveredRows(info, pixels);
        jpeg_destroy_decompress(&info);
        return kImageLoadFailed;
    }
    jpeg_create_decompress(&info);
    useMemorySource(&info, data, data != nullptr && size > 0 ? static_cast<std::size_t>(size) : 0);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);

    std::size_t rowSize = std::size_t{info.output_width} * info.output_components;
    pixels = allocatePixels(info, rowSize);
    bitsPerPixel = 8 * info.num_components;
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(rowSize), 1);
    for (std::size_t offset = 0; info.output_scanline < info.output_height; offset += rowSize) {
        jpeg_read_scanlines(&info, row, 1);
        std::memcpy(pixels + offset, row[0], rowSize);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return kImageDone;
}

int JpegImage::freePixels() {
    std::free(pixels);
    pixels = nullptr;
    return kImageDone;
}

int JpegImage::copyChannelInto(unsigned char* destination, int, int bytesPerPixel, int rowStride,
                               int bits, int shift, int width, int height) {
    if (pixels == nullptr) return kImageDone;
    int sourceBits = bitsPerPixel == 16 ? 5 : 8;
    int sourceShift = bitsPerPixel == 32 ? 24 : 0;
    if (bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32) {
        int pixelBytes = bitsPerPixel / 8;
        transferChannel(destination, bytesPerPixel, rowStride, bits, shift, width, height, pixels,
                        pixelBytes, this->width * pixelBytes, sourceBits, sourceShift, this->width,
                        this->height);
    }
    return kImageDone;
}

int JpegImage::copyRgbInto(unsigned char* destination, int, int bytesPerPixel, int rowStride,
                           int redBits, int greenBits, int blueBits, int, int redShift,
                           int greenShift, int blueShift, int, int width, int height) {
    if (pixels == nullptr) return kImageDone;
    const unsigned char* source = pixels;
    unsigned char* colors = nullptr;
    RgbSource layout;
    switch (bitsPerPixel) {
        case 8:
            layout = kGrey;
            break;
        case 16:
            layout = kRgb555;
            break;
        case 24:
            layout = kRgb24;
            break;
        case 32: {
            std::size_t count = std::size_t(this->width) * std::size_t(this->height);
            colors = static_cast<unsigned char*>(std::malloc(count * 3));
            if (colors == nullptr) return kImageLoadFailed;
            inkToRgb(pixels, colors, count);
            source = colors;
            layout = kRgb24;
            break;
        }
        default:
            return kImageDone;
    }
    transferRgb(destination, bytesPerPixel, rowStride, redBits, redShift, greenBits, greenShift,
                blueBits, blueShift, width, height, source, layout.pixelBytes,
                this->width * layout.pixelBytes, layout.redBits, layout.redShift, layout.greenBits,
                layout.greenShift, layout.blueBits, layout.blueShift, this->width, this->height);
    std::free(colors);
    return kImageDone;
}

void JpegImage::reduceDepth(int redBits, int greenBits, int blueBits) {
    if (pixels == nullptr) return;
    if (bitsPerPixel == 32) {
        inkToRgb(pixels, pixels, std::size_t(width) * std::size_t(height));
        bitsPerPixel = 24;
    }
    if (bitsPerPixel != 24) return;
    ditherReduce(pixels, 3, width * 3, width, height, redBits, greenBits, blueBits);
}
