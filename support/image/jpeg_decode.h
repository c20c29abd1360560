// The decode behind JpegImage::loadMemory, with the reason a picture was not decoded.
#pragma once

#include <cstddef>

namespace pocketlaunch {
class JpegImage;
}

namespace pocketlaunch::detail {

enum class JpegFailure : int {
    None,
    Undecodable,    // the library rejected the stream (not a JPEG, damaged, unsupported)
    TooManyPixels,  // more pixels than imagePixelLimit()
    TooManyScans,   // more scans than jpegScanLimit() allows
    NoMemory,       // no memory for the pixels, or the library's own memory limit reached
};

// Decodes data[0, size) into the image as loadMemory describes; data stays the caller's.
JpegFailure decodeJpeg(JpegImage& image, const unsigned char* data, std::size_t size);

}  // namespace pocketlaunch::detail
