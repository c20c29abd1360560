// The decode behind JpegImage::loadMemory and the JPEG pictures of loadPictureBitmap, with the
// reason a picture was not decoded.
#pragma once

#include <cstddef>

namespace pocketlaunch {
class JpegImage;
}
struct jpeg_decompress_struct;

namespace pocketlaunch::detail {

enum class JpegFailure : int {
    None,
    Undecodable,    // the library rejected the stream (not a JPEG, damaged, unsupported)
    NotShowable,    // components other than 1 (grey), 3 (colour) or 4 (inks)
    TooManyPixels,  // more pixels than imagePixelLimit()
    TooManyScans,   // more scans than jpegScanLimit() allows
    TooMuchWork,    // more work than jpegWorkBudget() allows
    TooMuchData,    // more bytes than jpegDataLimit() allows
    NoMemory,       // no memory for the pixels, or the library's own memory limit reached
    Declined,       // the destination takes no picture of these colours
};

// Where a decode puts its rows: its colours are chosen once the header is read and the limits
// passed, its rows asked for once the decode has started.
class JpegDestination {
  public:
    // Sets the colour space the rows are wanted in (info.out_color_space); false when none
    // serves.
    virtual bool chooseColours(jpeg_decompress_struct& info) = 0;
    // The first row of output_height rows of output_width x output_components bytes,
    // *rowStride bytes apart; nullptr when there is no memory for them.
    virtual unsigned char* rows(const jpeg_decompress_struct& info, std::size_t* rowStride) = 0;

  protected:
    ~JpegDestination() = default;
};

// Decodes data[0, size) into the destination's rows. After a failure past rows(), the rows not
// yet delivered are cleared.
JpegFailure decodeJpegInto(JpegDestination& destination, const unsigned char* data,
                           std::size_t size);

// Decodes data[0, size) into the image as loadMemory describes; data stays the caller's.
JpegFailure decodeJpeg(JpegImage& image, const unsigned char* data, std::size_t size);

}  // namespace pocketlaunch::detail
