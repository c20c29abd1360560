// The size a JPEG stream declares, read from its header alone. A header of a few bytes may
// declare 65,500 x 65,500 pixels, which the decoder honours with gigabytes of memory and minutes
// of work; the fuzzers leave such pictures out, as they cannot tell a fault from a slow run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/image/jpeg_glue.h"

namespace fuzz {

// Samples (pixels times components) a picture may have to be decoded by a fuzzer.
constexpr std::uint64_t kMaxJpegSamples = std::uint64_t{1} << 22;

// Only plain data lives in this frame: the error path leaves it through longjmp.
inline bool jpegTooLargeToDecode(const std::uint8_t* data, std::size_t size) {
    jpeg_decompress_struct info{};
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = jpegErrorExit;
    errors.standard.output_message = [](j_common_ptr) {};
    if (setjmp(errors.jumpBuffer) != 0) {
        jpeg_destroy_decompress(&info);
        return false;  // the decoder stops at the same fault
    }
    jpeg_create_decompress(&info);
    useMemorySource(&info, data, size);
    jpeg_read_header(&info, TRUE);
    std::uint64_t samples =
        std::uint64_t{info.image_width} * info.image_height * std::uint64_t(info.num_components);
    jpeg_destroy_decompress(&info);
    return samples > kMaxJpegSamples;
}

}  // namespace fuzz
