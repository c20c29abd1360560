#include "support/image/jpeg_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/image/address_space.h"
#include "support/image/jpeg_glue.h"
#include "support/image/jpeg_image.h"

#include <jerror.h>

namespace pocketlaunch::detail {

namespace {

// Rows handed to the library per call: it fills as many as its upsampler has ready.
constexpr JDIMENSION kRowsPerRead = 16;

bool showableComponents(int components) {
    return components == 1 || components == 3 || components == 4;
}

// The rows handed out, so that a failure can clear the ones not delivered: no stale heap bytes
// are shown.
struct DeliveredRows {
    unsigned char* first = nullptr;
    std::size_t stride = 0;
};

void clearUndeliveredRows(const jpeg_decompress_struct& info, const DeliveredRows& rows) {
    if (rows.first == nullptr) return;
    std::size_t rowSize = std::size_t{info.output_width} * info.output_components;
    for (JDIMENSION row = info.output_scanline; row < info.output_height; ++row) {
        std::memset(rows.first + row * rows.stride, 0, rowSize);
    }
}

JpegFailure failureAfterJump(const JpegErrorManager& errors, const JpegWorkLimit& work) {
    if (work.hit == JpegLimitHit::Scans) return JpegFailure::TooManyScans;
    if (work.hit == JpegLimitHit::Work) return JpegFailure::TooMuchWork;
    int code = errors.standard.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) return JpegFailure::NoMemory;
    return JpegFailure::Undecodable;
}

// The checks that need only the header.
JpegFailure refusalAfterHeader(const jpeg_decompress_struct& info, std::uint64_t pixelLimit) {
    if (!showableComponents(info.num_components)) return JpegFailure::NotShowable;
    std::uint64_t pixelCount = std::uint64_t{info.image_width} * info.image_height;
    if (pixelCount > pixelLimit) return JpegFailure::TooManyPixels;
    return JpegFailure::None;
}

}  // namespace

// Only plain data lives in this frame: the error path leaves it through longjmp.
JpegFailure decodeJpegInto(JpegDestination& destination, const unsigned char* data,
                           std::size_t size) {
    std::uint64_t pixelLimit = imagePixelLimit();
    // Before anything is read or allocated.
    if (size > jpegDataLimit(pixelLimit)) return JpegFailure::TooMuchData;
    jpeg_decompress_struct info{};
    JpegErrorManager errors;
    JpegWorkLimit work;
    DeliveredRows rows;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = jpegErrorExit;
    if (setjmp(errors.jumpBuffer) != 0) {
        clearUndeliveredRows(info, rows);
        jpeg_destroy_decompress(&info);
        return failureAfterJump(errors, work);
    }
    jpeg_create_decompress(&info);
    useMemorySource(&info, data, size);
    limitWork(&info, work);
    limitLibraryMemory(&info, pixelLimit);
    jpeg_read_header(&info, TRUE);
    // Checked before the library allocates its buffers for the picture, and before ours.
    JpegFailure refusal = refusalAfterHeader(info, pixelLimit);
    if (refusal == JpegFailure::None && !destination.chooseColours(info)) {
        refusal = JpegFailure::Declined;
    }
    if (refusal != JpegFailure::None) {
        jpeg_destroy_decompress(&info);
        return refusal;
    }
    work.maxScans = jpegScanLimit(std::uint64_t{info.image_width} * info.image_height, pixelLimit);
    work.maxWork = jpegWorkBudget(pixelLimit);
    // A picture of several scans is read whole here, within the limits, before rows are asked
    // for: a picture refused on the way has cost no rows. The one scan of any other picture is
    // set up by now, so it is charged here too: a picture whose blocks alone pass the budget
    // gets no rows either.
    jpeg_start_decompress(&info);
    (*info.progress->progress_monitor)(reinterpret_cast<j_common_ptr>(&info));
    rows.first = destination.rows(info, &rows.stride);
    if (rows.first == nullptr) ERREXIT1(&info, JERR_OUT_OF_MEMORY, 1);
    // Straight into the destination's rows: no row buffer and no copy.
    JSAMPROW batch[kRowsPerRead];
    while (info.output_scanline < info.output_height) {
        JDIMENSION first = info.output_scanline;
        JDIMENSION count = std::min(kRowsPerRead, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) batch[i] = rows.first + (first + i) * rows.stride;
        jpeg_read_scanlines(&info, batch, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JpegFailure::None;
}

JpegFailure decodeJpeg(JpegImage& image, const unsigned char* data, std::size_t size) {
    // The picture's own rows, top first, in the library's usual colours.
    class ImageRows final : public JpegDestination {
      public:
        explicit ImageRows(JpegImage& image) : image_(image) {}

        bool chooseColours(jpeg_decompress_struct&) override { return true; }

        unsigned char* rows(const jpeg_decompress_struct& info, std::size_t* rowStride) override {
            std::size_t rowSize = std::size_t{info.output_width} * info.output_components;
            std::uint64_t bytes = std::uint64_t{rowSize} * info.output_height;
            if (!fitsTheAddressSpace(bytes)) return nullptr;
            auto* pixels =
                static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(bytes)));
            if (pixels == nullptr) return nullptr;
            image_.pixels = pixels;
            image_.bitsPerPixel = 8 * info.num_components;
            image_.width = static_cast<int>(info.output_width);
            image_.height = static_cast<int>(info.output_height);
            image_.adobeInk_ = info.saw_Adobe_marker != FALSE;
            *rowStride = rowSize;
            return pixels;
        }

      private:
        JpegImage& image_;
    };

    image.freePixels();
    ImageRows destination(image);
    return decodeJpegInto(destination, data, size);
}

}  // namespace pocketlaunch::detail
