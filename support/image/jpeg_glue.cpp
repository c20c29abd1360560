#include "support/image/jpeg_glue.h"

#include <climits>

#include <jerror.h>

namespace pocketlaunch::detail {

namespace {

void doNothing(j_decompress_ptr) {}

// The whole file was in the buffer: nothing more can come, so end the stream as a file that
// was cut off.
boolean supplyEndOfImage(j_decompress_ptr info) {
    static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = endOfImage;
    info->src->bytes_in_buffer = sizeof endOfImage;
    return TRUE;
}

void skipWithinBuffer(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    std::size_t skipped = static_cast<unsigned long>(count) < source->bytes_in_buffer
                              ? static_cast<std::size_t>(count)
                              : source->bytes_in_buffer;
    source->next_input_byte += skipped;
    source->bytes_in_buffer -= skipped;
}

// Called before each piece of input the decoder absorbs, so at the latest at the first row of
// a new scan.
void stopAfterTooManyScans(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* limit = reinterpret_cast<JpegScanLimit*>(info->progress);
    if (info->input_scan_number <= limit->maxScans) return;
    limit->exceeded = true;
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jumpBuffer, 1);
}

// Room for the coefficients of a four-component picture (2 bytes a sample) and the library's
// row buffers, on top of its tables, which do not grow with the picture.
constexpr std::uint64_t kLibraryBytesPerPixel = 10;
constexpr std::uint64_t kLibraryTableBytes = std::uint64_t{16} << 20;

}  // namespace

void jpegErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jumpBuffer, 1);
}

void useMemorySource(j_decompress_ptr info, const unsigned char* data, std::size_t size) {
    if (info->src == nullptr) {
        info->src = static_cast<jpeg_source_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    }
    jpeg_source_mgr* source = info->src;
    source->next_input_byte = data;
    source->bytes_in_buffer = size;
    source->init_source = doNothing;
    source->fill_input_buffer = supplyEndOfImage;
    source->skip_input_data = skipWithinBuffer;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = doNothing;
}

int jpegScanLimit(std::uint64_t pixels, std::uint64_t pixelLimit) {
    if (pixels == 0 || pixelLimit > UINT64_MAX / kJpegScanWalksAtLimit) return kMaxJpegScans;
    std::uint64_t scans = pixelLimit * kJpegScanWalksAtLimit / pixels;
    return scans < kMaxJpegScans ? static_cast<int>(scans) : kMaxJpegScans;
}

void limitScans(j_decompress_ptr info, JpegScanLimit& limit) {
    limit.standard.progress_monitor = stopAfterTooManyScans;
    limit.exceeded = false;
    info->progress = &limit.standard;
}

void limitLibraryMemory(j_decompress_ptr info, std::uint64_t pixelLimit) {
    constexpr std::uint64_t kMost = LONG_MAX;
    std::uint64_t bytes = pixelLimit > (kMost - kLibraryTableBytes) / kLibraryBytesPerPixel
                              ? kMost
                              : kLibraryTableBytes + pixelLimit * kLibraryBytesPerPixel;
    info->mem->max_memory_to_use = static_cast<long>(bytes);
}

}  // namespace pocketlaunch::detail
