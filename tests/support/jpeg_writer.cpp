/*
 * Builds JPEG files in memory through libjpeg for the tests. Compression owns one compressor: it
 * sets the image size and colour space, applies libjpeg's defaults, then the choices in
 * JpegSettings, and it hands back the bytes from libjpeg's memory destination on finish. writeJpeg
 * feeds it sample rows one at a time, and writeGreyJpegCoefficients instead fills a zeroed
 * coefficient array block by block and writes that.
 */
#include "tests/support/jpeg_writer.h"

#include <cstdlib>

namespace {

int samplesPerPixel(J_COLOR_SPACE colourSpace) {
    return colourSpace == JCS_GRAYSCALE ? 1 : colourSpace == JCS_CMYK ? 4 : 3;
}

// One compression into memory, set up as settings ask; libjpeg's errors end the program, as
// nothing here can go wrong with right settings.
class Compression {
  public:
    explicit Compression(const JpegSettings& settings) : scans_(settings.scans) {
        // The error handler has to be in place before jpeg_create_compress, which can already
        // report errors.
        info_.err = jpeg_std_error(&errors_);
        jpeg_create_compress(&info_);
        // libjpeg allocates the output buffer and keeps out_ and size_ up to date; the destructor
        // frees it.
        jpeg_mem_dest(&info_, &out_, &size_);
        info_.image_width = static_cast<JDIMENSION>(settings.width);
        info_.image_height = static_cast<JDIMENSION>(settings.height);
        info_.input_components = samplesPerPixel(settings.colourSpace);
        info_.in_color_space = settings.colourSpace;
        // The image's size and colour space are set first because jpeg_set_defaults chooses its
        // component settings from in_color_space.
        jpeg_set_defaults(&info_);
        jpeg_set_quality(&info_, settings.quality, TRUE);
        info_.arith_code = settings.arithmetic ? TRUE : FALSE;
        info_.restart_interval = static_cast<unsigned int>(settings.restartInterval);
        if (settings.progressive) jpeg_simple_progression(&info_);
        if (settings.colourSpace == JCS_CMYK) {
            info_.write_Adobe_marker = settings.adobeMarker ? TRUE : FALSE;
        }
        if (!scans_.empty()) {
            // libjpeg keeps this pointer until finish, which is why the scans are copied into the
            // object rather than pointed to in settings.
            info_.scan_info = scans_.data();
            info_.num_scans = static_cast<int>(scans_.size());
        }
    }
    ~Compression() {
        jpeg_destroy_compress(&info_);
        std::free(out_);
    }
    Compression(const Compression&) = delete;
    Compression& operator=(const Compression&) = delete;

    jpeg_compress_struct& info() { return info_; }

    std::vector<unsigned char> finish() {
        jpeg_finish_compress(&info_);
        return std::vector<unsigned char>(out_, out_ + size_);
    }

  private:
    jpeg_compress_struct info_{};
    jpeg_error_mgr errors_{};
    std::vector<jpeg_scan_info> scans_;
    unsigned char* out_ = nullptr;
    unsigned long size_ = 0;
};

}  // namespace

std::vector<unsigned char> writeJpeg(const JpegSettings& settings,
                                     const std::vector<unsigned char>& samples) {
    Compression compression(settings);
    jpeg_compress_struct& info = compression.info();
    // Bytes in one row: width 8 in RGB gives 24, so row n starts at n * 24 and samples needs
    // height * 24 bytes.
    std::size_t rowSize = std::size_t(settings.width) * samplesPerPixel(settings.colourSpace);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // JSAMPROW is a pointer to non-const samples, hence the cast.
        JSAMPROW row = const_cast<unsigned char*>(&samples[info.next_scanline * rowSize]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    return compression.finish();
}

std::vector<unsigned char> writeGreyJpegCoefficients(const JpegSettings& settings,
                                                     const std::function<void(JBLOCK&)>& fill) {
    JpegSettings grey = settings;
    grey.colourSpace = JCS_GRAYSCALE;
    Compression compression(grey);
    jpeg_compress_struct& info = compression.info();
    auto* common = reinterpret_cast<j_common_ptr>(&info);
    // Whole blocks, rounded up: a width of 20 gives (20 + 7) / 8 = 3 blocks.
    JDIMENSION blocksWide = (info.image_width + DCTSIZE - 1) / DCTSIZE;
    JDIMENSION blocksHigh = (info.image_height + DCTSIZE - 1) / DCTSIZE;
    jvirt_barray_ptr coefficients[1] = {
        (*info.mem->request_virt_barray)(common, JPOOL_IMAGE, TRUE, blocksWide, blocksHigh,
                                         static_cast<JDIMENSION>(info.comp_info[0].v_samp_factor))};
    (*info.mem->realize_virt_arrays)(common);
    for (JDIMENSION row = 0; row < blocksHigh; ++row) {
        JBLOCKARRAY blocks = (*info.mem->access_virt_barray)(common, coefficients[0], row, 1, TRUE);
        for (JDIMENSION column = 0; column < blocksWide; ++column) fill(blocks[0][column]);
    }
    // This takes the place of jpeg_start_compress and the scanline writes for a coefficient
    // source.
    jpeg_write_coefficients(&info, coefficients);
    return compression.finish();
}
