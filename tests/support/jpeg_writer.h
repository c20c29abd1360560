// JPEG files made with libjpeg, for the tests and the benchmarks.
#pragma once

#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

// How libjpeg writes the file; what is not named here is libjpeg's default.
struct JpegSettings {
    int width = 8;
    int height = 8;
    // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK: one, three or four samples a pixel.
    J_COLOR_SPACE colourSpace = JCS_RGB;
    int quality = 75;
    bool arithmetic = false;
    // CMYK only: without Adobe's marker the file holds the inks themselves, not 255 minus them.
    bool adobeMarker = true;
    // MCUs between restart markers; 0: none.
    int restartInterval = 0;
    // libjpeg's own progressive script (refinement scans included), unless scans are given.
    bool progressive = false;
    // The scans in order (progressive when a scan covers part of the band); empty: one
    // baseline scan.
    std::vector<jpeg_scan_info> scans;
};

// The settings with one coding choice changed, for tables of streams.
inline JpegSettings arithmetic(JpegSettings settings) {
    settings.arithmetic = true;
    return settings;
}
inline JpegSettings progressive(JpegSettings settings) {
    settings.progressive = true;
    return settings;
}
inline JpegSettings restartEveryMcu(JpegSettings settings) {
    settings.restartInterval = 1;
    return settings;
}

// A file of samples: rows top first, the samples of each pixel together.
std::vector<unsigned char> writeJpeg(const JpegSettings& settings,
                                     const std::vector<unsigned char>& samples);

// A grey file written from its DCT coefficients instead of samples (libjpeg's path for
// transcoding): fill gets each 8 x 8 block, all zero, to set in natural order.
std::vector<unsigned char> writeGreyJpegCoefficients(const JpegSettings& settings,
                                                     const std::function<void(JBLOCK&)>& fill);
