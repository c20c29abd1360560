/*
 * Builds a quality-100 JPEG with pseudo-random samples in its top noiseRows rows and mid grey 128
 * below.
 */
#include "tests/image/noise_jpeg.h"

#include <random>

Bytes noiseJpeg(JpegSettings settings, int noiseRows) {
    settings.quality = 100;
    int samplesPerPixel = settings.colourSpace == JCS_GRAYSCALE ? 1
                          : settings.colourSpace == JCS_CMYK    ? 4
                                                                : 3;
    std::size_t rowSize = std::size_t(settings.width) * std::size_t(samplesPerPixel);
    Bytes samples(rowSize * std::size_t(settings.height), 128);
    // A fixed seed gives the same bytes, and so the same coded size, on every run.
    std::mt19937 random(30);
    for (std::size_t i = 0; i < rowSize * std::size_t(noiseRows); ++i) {
        samples[i] = static_cast<unsigned char>(random());
    }
    return writeJpeg(settings, samples);
}
