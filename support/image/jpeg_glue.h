// What libjpeg expects from its user: an error manager that turns fatal errors into a jump
// back to the decoder, and a data source over a buffer that holds a whole file.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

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
void useMemorySource(j_decompress_ptr info, const unsigned char* data, std::size_t size);
