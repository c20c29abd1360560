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

// Reads from data[0, size), handing the library kJpegPieceBytes at a time: before each further
// piece the decompressor's progress monitor, when it has one, is called, so limits on the bytes
// read are checked as the data arrives. (libjpeg-turbo's fast Huffman path wants a few KiB
// ahead of each MCU, so pieces much smaller would slow every photo down.) A stream that ends early
// is finished with a warning and an inserted end-of-image marker, so what arrived is still decoded;
// a skip past the end stops at the end.
//
// The library's own memory source (jpeg_mem_src) is not used: it is not part of the version 62
// interface (it came with libjpeg 8, and only some builds of the older interface carry it), it
// hands the whole buffer at once, and with a source of our own the end of the data is handled
// the same way on every build.
constexpr std::size_t kJpegPieceBytes = 64 * 1024;
void useMemorySource(j_decompress_ptr info, const unsigned char* data, std::size_t size);

// The bytes of the data the library has read or skipped so far (a piece is counted once it is
// handed out and less what it has left of it).
std::size_t jpegBytesRead(const jpeg_decompress_struct& info);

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

// The work a decode may do, counted in coefficients decoded (about 4 ns each, measured here
// under load). Two things cost: walking blocks and reading coded bytes.
// - Blocks: each block of 8 x 8 samples a scan walks (each component it covers, MCU padding
//   included) costs the coefficients of the scan's band plus an overhead for the block (a
//   Huffman-coded one some 30 ns, an arithmetic-coded one up to 220 ns). A picture of several
//   scans keeps every block's coefficients in memory between them: filling that store and the
//   output pass that reads it back cost twice a whole block's 64 and the Huffman overhead for
//   every block. A picture of four components (inks) is shown through a conversion of its
//   inks to colours and two more copies of its pixels, some 30 ns a pixel: 8 a pixel. Charged
//   as each scan starts.
// - Bytes: decoding dense data (noise, at its worst) costs per coded byte, beyond the blocks: a
//   Huffman-coded byte of a first or baseline scan up to 16 ns (with the file's own read and
//   the pages its picture fills), of a refinement scan up to 30 ns (a correction bit for each
//   coefficient already known), an arithmetic-coded byte up to 160 ns (the coder spends many
//   decisions on each). Charged as the data arrives, a piece at a time.
// A picture may do kJpegWorkAtLimit for each block of one component at the pixel limit: at the
// default limit the slowest stream then takes under 2 s, while a colour photo at the limit
// needs about 300 (baseline, 4:2:0, some 5 bits a pixel) or 650 (libjpeg's progressive script,
// 4:2:0, 3 bits a pixel). Rarer pictures may have fewer pixels than the limit: progressive
// 4:4:4 ones, arithmetic-coded ones, and four-component ones (baseline at most some 85% of
// it, progressive half).
constexpr std::uint64_t kJpegHuffmanBlockOverhead = 8;
constexpr std::uint64_t kJpegArithmeticBlockOverhead = 64;
constexpr std::uint64_t kJpegOutputPassBlockWork = 2 * DCTSIZE2 + kJpegHuffmanBlockOverhead;
constexpr std::uint64_t kJpegInkPixelWork = 8;
constexpr std::uint64_t kJpegHuffmanByteWork = 4;
constexpr std::uint64_t kJpegRefinementByteWork = 8;
constexpr std::uint64_t kJpegArithmeticByteWork = 40;
constexpr std::uint64_t kJpegWorkAtLimit = 700;

// The work a decode may do under the pixel limit.
std::uint64_t jpegWorkBudget(std::uint64_t pixelLimit);

// Why a limit stopped a decode.
enum class JpegLimitHit { None, Scans, Work };

// A progress monitor that stops the decode, through the jump buffer of the error manager, once
// the stream starts its scan number maxScans + 1, or a scan or the bytes read take the work
// past maxWork. hit tells the cause apart.
struct JpegWorkLimit {
    jpeg_progress_mgr standard;
    int maxScans = kMaxJpegScans;
    std::uint64_t maxWork = UINT64_MAX;
    std::uint64_t work = 0;
    int chargedScan = 0;
    std::size_t chargedBytes = 0;
    // The work of a byte of the scan being read at the last charge.
    std::uint64_t byteWork = kJpegHuffmanByteWork;
    JpegLimitHit hit = JpegLimitHit::None;
};
void limitWork(j_decompress_ptr info, JpegWorkLimit& limit);

// The bytes a stream may have: kJpegBytesPerPixel for each pixel the limit allows (96 MiB at
// the default), far more than any photo's (under 1 byte a pixel for a detailed one; noise at
// quality 100 takes 1.6 a component). The file is held whole while it is decoded, so this
// bounds its memory too.
constexpr std::uint64_t kJpegBytesPerPixel = 3;
std::uint64_t jpegDataLimit(std::uint64_t pixelLimit);

// Caps the memory libjpeg itself may take (coefficient buffers of multi-scan pictures above
// all) at 16 MiB plus 8 bytes for each pixel the limit allows: enough for a four-component
// progressive picture at the limit. Past it the decode fails with JERR_NO_BACKING_STORE.
void limitLibraryMemory(j_decompress_ptr info, std::uint64_t pixelLimit);

}  // namespace pocketlaunch::detail
