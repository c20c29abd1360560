/*
 * Decodes a JPEG buffer with libjpeg at its default parameters into one packed array of samples,
 * row after row. libjpeg's fatal errors come back through jumpBack to the setjmp in
 * decodeWithLibjpeg as decoded false, and its messages are dropped, so warnings are only counted.
 */
#include "tests/image/libjpeg_reference.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct QuietErrors {
    jpeg_error_mgr standard;
    std::jmp_buf jumpBuffer;
};

void jumpBack(j_common_ptr info) {
    // The cast holds because standard is the first member of QuietErrors, so info->err is the
    // struct's own address; libjpeg's error_exit must not return.
    std::longjmp(reinterpret_cast<QuietErrors*>(info->err)->jumpBuffer, 1);
}

void ignoreMessage(j_common_ptr) {}

}  // namespace

LibjpegDecode decodeWithLibjpeg(const Bytes& file) {
    LibjpegDecode result;
    jpeg_decompress_struct info{};
    QuietErrors errors;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = jumpBack;
    errors.standard.output_message = ignoreMessage;
    // Reached a second time after any libjpeg error. The object is destroyed there, and decoded
    // stays false whatever rows were read.
    if (setjmp(errors.jumpBuffer) != 0) {
        jpeg_destroy_decompress(&info);
        result.decoded = false;
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::size_t rowSize = std::size_t(info.output_width) * info.output_components;
    result.samples.resize(rowSize * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = result.samples.data() + info.output_scanline * rowSize;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    result.decoded = true;
    result.width = static_cast<int>(info.output_width);
    result.height = static_cast<int>(info.output_height);
    result.components = info.output_components;
    result.warnings = errors.standard.num_warnings;
    jpeg_destroy_decompress(&info);
    return result;
}
