// What libjpeg expects from its user: an error manager that turns fatal errors into a jump
// back to the decoder, a data source over a buffer that holds a whole file, and the limits
// that keep a hostile stream from costing minutes of work or gigabytes of memory.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace pocketlaunch::detail {

// The library's standard error manager followed by the jump buffer; the decompressor's err
// points at the start, so jpegErrorExit reaches the jump buffer through it.
struct JpegErrorManager {
    jpeg_error_mgr standard;
    std::jmp_buf jumpBuffer;
};

// The error_exit routine: writes the library's message, then jumps with the value 1.
[[noreturn]] void jpegErrorExit(j_common_ptr info);

// Reads from data[0, size). A stream that ends early is finished with a warning and an inserted
// end-of-image marker, so what arrived is still decoded; a skip past the end stops at the end.
//
// The library's own memory source (jpeg_mem_src) is not used: it is not part of the version 62
// interface (it came with libjpeg 8, and only some builds of the older interface carry it), and
// with a source of our own the end of the data is handled the same way on every build.
void useMemorySource(j_decompress_ptr info, const unsigned char* data, std::size_t size);

// Scans a stream may have. Every scan of a progressive or multi-scan picture walks the
// picture's blocks again, so a few bytes per scan can buy seconds of work. Encoders write far
// fewer: libjpeg's own progressive scripts 10 scans for colour, 6 for grey and 18 for four
// components. A picture may have 100 scans, five times the most of those, but its scans
// together may walk no more than 32 pictures of the pixel limit's size: a picture at the limit
// may have 32 scans.
constexpr int kMaxJpegScans = 100;
constexpr std::uint64_t kJpegScanWalksAtLimit = 32;

// The scans a picture of the given pixels may have under the pixel limit.
int jpegScanLimit(std::uint64_t pixels, std::uint64_t pixelLimit);

// The work a decode may do, counted in coefficients decoded: each block of 8 x 8 samples a scan
// walks (each component it covers, MCU padding included) costs the coefficients of the scan's
// band plus an overhead for the block, and the output pass of a picture of several scans a
// whole block's 64 plus the Huffman overhead for every block. Measured here under load, a
// coefficient costs about 4 ns, and a block of a Huffman-coded scan some 30 ns besides, of an
// arithmetic-coded one up to 220 ns (a restart in every MCU adds a little). A picture may do
// kJpegWorkAtLimit for each block of one component at the pixel limit: at the default limit
// the slowest stream then takes under 2 s, while a colour photo at the limit in libjpeg's
// progressive script needs 427 (4:2:0) to 775 (4:4:4) and a baseline one 216. Rarer pictures
// may have fewer pixels than the limit: a progressive four-component one (1244) four fifths, an
// arithmetic-coded progressive 4:4:4 one (1559) three fifths.
constexpr std::uint64_t kJpegHuffmanBlockOverhead = 8;
constexpr std::uint64_t kJpegArithmeticBlockOverhead = 64;
constexpr std::uint64_t kJpegWorkAtLimit = 1000;

// The work a decode may do under the pixel limit.
std::uint64_t jpegWorkBudget(std::uint64_t pixelLimit);

// Why a limit stopped a decode.
enum class JpegLimitHit { None, Scans, Work };

// A progress monitor that stops the decode, through the jump buffer of the error manager, once
// the stream starts its scan number maxScans + 1 or a scan that takes the work past maxWork.
// hit tells the cause apart.
struct JpegWorkLimit {
    jpeg_progress_mgr standard;
    int maxScans = kMaxJpegScans;
    std::uint64_t maxWork = UINT64_MAX;
    std::uint64_t work = 0;
    int chargedScan = 0;
    JpegLimitHit hit = JpegLimitHit::None;
};
void limitWork(j_decompress_ptr info, JpegWorkLimit& limit);

// Caps the memory libjpeg itself may take (coefficient buffers of multi-scan pictures above
// all) at 16 MB plus 10 bytes for each pixel the limit allows: enough for a four-component
// progressive picture at the limit. Past it the decode fails with JERR_NO_BACKING_STORE.
void limitLibraryMemory(j_decompress_ptr info, std::uint64_t pixelLimit);

}  // namespace pocketlaunch::detail
