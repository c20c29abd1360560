#include "support/image/jpeg_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/image/jpeg_glue.h"
#include "support/image/jpeg_image.h"

#include <jerror.h>

namespace pocketlaunch::detail {

namespace {

// Rows handed to the library per call: it fills as many as its upsampler has ready.
constexpr JDIMENSION kRowsPerRead = 16;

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

JpegFailure failureAfterJump(const JpegErrorManager& errors, const JpegScanLimit& scans) {
    if (scans.exceeded) return JpegFailure::TooManyScans;
    int code = errors.standard.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) return JpegFailure::NoMemory;
    return JpegFailure::Undecodable;
}

}  // namespace

// Only plain data lives in this frame: the error path leaves it through longjmp.
JpegFailure decodeJpeg(JpegImage& image, const unsigned char* data, std::size_t size) {
    image.freePixels();
    jpeg_decompress_struct info{};
    JpegErrorManager errors;
    JpegScanLimit scans;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = jpegErrorExit;
    if (setjmp(errors.jumpBuffer) != 0) {
        clearUndeliveredRows(info, image.pixels);
        jpeg_destroy_decompress(&info);
        return failureAfterJump(errors, scans);
    }
    jpeg_create_decompress(&info);
    useMemorySource(&info, data, size);
    limitScans(&info, scans);
    std::uint64_t pixelLimit = imagePixelLimit();
    limitLibraryMemory(&info, pixelLimit);
    jpeg_read_header(&info, TRUE);
    // Checked before the library allocates its buffers for the picture, and before ours.
    std::uint64_t pixelCount = std::uint64_t{info.image_width} * info.image_height;
    if (pixelCount > pixelLimit) {
        jpeg_destroy_decompress(&info);
        return JpegFailure::TooManyPixels;
    }
    scans.maxScans = jpegScanLimit(pixelCount, pixelLimit);
    jpeg_start_decompress(&info);

    std::size_t rowSize = std::size_t{info.output_width} * info.output_components;
    image.pixels = allocatePixels(info, rowSize);
    image.bitsPerPixel = 8 * info.num_components;
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.adobeInk_ = info.saw_Adobe_marker != FALSE;
    // Straight into the picture's own rows: no row buffer and no copy.
    JSAMPROW rows[kRowsPerRead];
    while (info.output_scanline < info.output_height) {
        JDIMENSION first = info.output_scanline;
        JDIMENSION count = std::min(kRowsPerRead, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = image.pixels + (first + i) * rowSize;
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JpegFailure::None;
}

}  // namespace pocketlaunch::detail
