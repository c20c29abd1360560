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

// The work of one scan: its blocks (MCUs x blocks in each, one block an MCU when the scan has
// one component) x its band and the overhead of its coding.
std::uint64_t scanWork(const jpeg_decompress_struct& info) {
    std::uint64_t blocks =
        std::uint64_t{info.MCUs_per_row} * info.MCU_rows_in_scan * info.blocks_in_MCU;
    auto band = static_cast<std::uint64_t>(info.Se - info.Ss + 1);
    std::uint64_t overhead =
        info.arith_code != FALSE ? kJpegArithmeticBlockOverhead : kJpegHuffmanBlockOverhead;
    return blocks * (band + overhead);
}

// The work of the output pass of a picture of several scans: every block of every component.
std::uint64_t outputPassWork(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        blocks += std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
    }
    return blocks * (DCTSIZE2 + kJpegHuffmanBlockOverhead);
}

bool hasSeveralScans(const jpeg_decompress_struct& info) {
    return info.progressive_mode != FALSE || info.comps_in_scan < info.num_components;
}

[[noreturn]] void stopDecode(j_decompress_ptr info, JpegWorkLimit& limit, JpegLimitHit hit) {
    limit.hit = hit;
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jumpBuffer, 1);
}

// Called before each piece of input the decoder absorbs (an MCU row, or the markers up to the
// next scan) and before each call for output rows, so at the latest before the first row of a
// new scan, whose layout is set up by then.
void stopPastTheLimits(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto& limit = *reinterpret_cast<JpegWorkLimit*>(info->progress);
    if (info->input_scan_number > limit.maxScans) stopDecode(info, limit, JpegLimitHit::Scans);
    if (info->input_scan_number == limit.chargedScan) return;
    if (limit.chargedScan == 0 && hasSeveralScans(*info)) limit.work = outputPassWork(*info);
    limit.chargedScan = info->input_scan_number;
    limit.work += scanWork(*info);
    if (limit.work > limit.maxWork) stopDecode(info, limit, JpegLimitHit::Work);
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

std::uint64_t jpegWorkBudget(std::uint64_t pixelLimit) {
    std::uint64_t blocks = pixelLimit / DCTSIZE2 + (pixelLimit % DCTSIZE2 != 0 ? 1 : 0);
    return blocks > UINT64_MAX / kJpegWorkAtLimit ? UINT64_MAX : blocks * kJpegWorkAtLimit;
}

void limitWork(j_decompress_ptr info, JpegWorkLimit& limit) {
    limit.standard.progress_monitor = stopPastTheLimits;
    limit.work = 0;
    limit.chargedScan = 0;
    limit.hit = JpegLimitHit::None;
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
