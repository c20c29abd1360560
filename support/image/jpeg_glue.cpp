#include "support/image/jpeg_glue.h"

#include <algorithm>
#include <climits>

#include <jerror.h>

namespace pocketlaunch::detail {

namespace {

void doNothing(j_decompress_ptr) {}

// a x b, or UINT64_MAX where that does not fit: a lifted pixel limit lifts what follows it.
std::uint64_t cappedProduct(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// The memory source: the standard record first, so that info->src points at it.
struct MemorySource {
    jpeg_source_mgr standard;
    const JOCTET* data;
    std::size_t size;
    // data[0, handedEnd) was handed to the library.
    std::size_t handedEnd;
    // The data ran out and the end-of-image marker stands in.
    bool endSupplied;
};

MemorySource& memorySource(j_decompress_ptr info) {
    return *reinterpret_cast<MemorySource*>(info->src);
}

void handPieceFrom(MemorySource& source, std::size_t offset) {
    std::size_t piece = std::min(kJpegPieceBytes, source.size - offset);
    source.standard.next_input_byte = source.data + offset;
    source.standard.bytes_in_buffer = piece;
    source.handedEnd = offset + piece;
}

// Called once the library has read all it was handed (its decoders keep their read position
// to themselves meanwhile, so the record's may lag): the progress monitor sees those bytes
// before any more are handed out. Once the data is all read, the stream is ended as a file
// that was cut off.
boolean supplyNextPiece(j_decompress_ptr info) {
    MemorySource& source = memorySource(info);
    if (!source.endSupplied) {
        source.standard.next_input_byte = source.data + source.handedEnd;
        source.standard.bytes_in_buffer = 0;
        if (info->progress != nullptr) {
            (*info->progress->progress_monitor)(reinterpret_cast<j_common_ptr>(info));
        }
        if (source.handedEnd < source.size) {
            handPieceFrom(source, source.handedEnd);
            return TRUE;
        }
    }
    static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    source.endSupplied = true;
    source.standard.next_input_byte = endOfImage;
    source.standard.bytes_in_buffer = sizeof endOfImage;
    return TRUE;
}

// Marker segments are skipped outside the decoders, so the record's read position is current.
// A skip past what was handed goes on in the data and leaves nothing handed: the next read
// asks for a piece.
void skipWithinData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    MemorySource& source = memorySource(info);
    jpeg_source_mgr& standard = source.standard;
    auto wanted = static_cast<unsigned long>(count);
    if (wanted <= standard.bytes_in_buffer || source.endSupplied) {
        std::size_t skipped = std::min<std::size_t>(wanted, standard.bytes_in_buffer);
        standard.next_input_byte += skipped;
        standard.bytes_in_buffer -= skipped;
        return;
    }
    std::size_t at = source.handedEnd - standard.bytes_in_buffer;
    std::size_t skipTo = at + std::min<std::size_t>(wanted, source.size - at);
    standard.next_input_byte = source.data + skipTo;
    standard.bytes_in_buffer = 0;
    source.handedEnd = skipTo;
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
    return blocks * kJpegOutputPassBlockWork;
}

// The work of showing a picture of four components: its inks converted to colours.
std::uint64_t inkWork(const jpeg_decompress_struct& info) {
    if (info.num_components != 4) return 0;
    return std::uint64_t{info.image_width} * info.image_height * kJpegInkPixelWork;
}

bool hasSeveralScans(const jpeg_decompress_struct& info) {
    return info.progressive_mode != FALSE || info.comps_in_scan < info.num_components;
}

[[noreturn]] void stopDecode(j_decompress_ptr info, JpegWorkLimit& limit, JpegLimitHit hit) {
    limit.hit = hit;
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jumpBuffer, 1);
}

// The work of a byte of the scan being read.
std::uint64_t byteWork(const jpeg_decompress_struct& info) {
    if (info.arith_code != FALSE) return kJpegArithmeticByteWork;
    return info.Ah != 0 ? kJpegRefinementByteWork : kJpegHuffmanByteWork;
}

// The bytes read since the last charge, each at the dearer of the scan read then and the one
// read now: they may hold the end of one scan and the start of the next. Until the first scan
// is charged, before any of its data is read, the bytes are markers, as cheap as Huffman data.
void chargeBytesRead(const jpeg_decompress_struct& info, JpegWorkLimit& limit) {
    std::size_t read = jpegBytesRead(info);
    std::uint64_t now = limit.chargedScan == 0 ? kJpegHuffmanByteWork : byteWork(info);
    if (read > limit.chargedBytes) {
        limit.work += (read - limit.chargedBytes) * std::max(limit.byteWork, now);
        limit.chargedBytes = read;
    }
    limit.byteWork = now;
}

// Called by the library before each piece of input the decoder absorbs (an MCU row, or the
// markers up to the next scan) and before each call for output rows, so at the latest before
// the first row of a new scan, whose layout is set up by then; and by the memory source before
// it hands out more data. The library counts a scan once its header is read whole, and sets
// its layout up before it reads on, so a scan is never charged with the layout of the one
// before.
void stopPastTheLimits(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto& limit = *reinterpret_cast<JpegWorkLimit*>(info->progress);
    if (info->input_scan_number > limit.maxScans) stopDecode(info, limit, JpegLimitHit::Scans);
    chargeBytesRead(*info, limit);
    if (info->input_scan_number != limit.chargedScan) {
        if (limit.chargedScan == 0) {
            limit.work += inkWork(*info);
            if (hasSeveralScans(*info)) limit.work += outputPassWork(*info);
        }
        limit.chargedScan = info->input_scan_number;
        limit.work += scanWork(*info);
    }
    if (limit.work > limit.maxWork) stopDecode(info, limit, JpegLimitHit::Work);
}

// Room for the coefficients of a four-component picture (2 bytes a sample), on top of the
// library's tables and row buffers, which grow little with the picture.
constexpr std::uint64_t kLibraryBytesPerPixel = 8;
constexpr std::uint64_t kLibraryTableBytes = std::uint64_t{16} << 20;

}  // namespace

void jpegErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jumpBuffer, 1);
}

void useMemorySource(j_decompress_ptr info, const unsigned char* data, std::size_t size) {
    if (info->src == nullptr) {
        info->src = static_cast<jpeg_source_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(MemorySource)));
    }
    MemorySource& source = memorySource(info);
    source.data = data;
    source.size = size;
    source.endSupplied = false;
    handPieceFrom(source, 0);
    source.standard.init_source = doNothing;
    source.standard.fill_input_buffer = supplyNextPiece;
    source.standard.skip_input_data = skipWithinData;
    source.standard.resync_to_restart = jpeg_resync_to_restart;
    source.standard.term_source = doNothing;
}

std::size_t jpegBytesRead(const jpeg_decompress_struct& info) {
    const auto& source = *reinterpret_cast<const MemorySource*>(info.src);
    return source.endSupplied ? source.size : source.handedEnd - source.standard.bytes_in_buffer;
}

int jpegScanLimit(std::uint64_t pixels, std::uint64_t pixelLimit) {
    if (pixels == 0 || pixelLimit > UINT64_MAX / kJpegScanWalksAtLimit) return kMaxJpegScans;
    std::uint64_t scans = pixelLimit * kJpegScanWalksAtLimit / pixels;
    return scans < kMaxJpegScans ? static_cast<int>(scans) : kMaxJpegScans;
}

std::uint64_t jpegWorkBudget(std::uint64_t pixelLimit) {
    std::uint64_t blocks = pixelLimit / DCTSIZE2 + (pixelLimit % DCTSIZE2 != 0 ? 1 : 0);
    return cappedProduct(blocks, kJpegWorkAtLimit);
}

std::uint64_t jpegDataLimit(std::uint64_t pixelLimit) {
    return cappedProduct(pixelLimit, kJpegBytesPerPixel);
}

void limitWork(j_decompress_ptr info, JpegWorkLimit& limit) {
    limit.standard.progress_monitor = stopPastTheLimits;
    limit.work = 0;
    limit.chargedScan = 0;
    limit.chargedBytes = 0;
    limit.byteWork = kJpegHuffmanByteWork;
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
