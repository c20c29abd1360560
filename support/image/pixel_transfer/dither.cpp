// Error-diffusion dithering of 8-bit channel bytes along a serpentine walk.
#include "support/image/pixel_transfer/dither.h"

#include <cstdint>

#include "support/image/pixel_transfer/layout.h"

namespace pocketlaunch::detail {

namespace {

// One channel byte: rounds to a multiple of 2^drop and carries the error on, never reset.
struct DitherChannel {
    std::int32_t half = 0;
    std::int32_t mask = -1;
    std::int32_t error = 0;

    explicit DitherChannel(int keptBits) {
        const int drop = 8 - clampedBits(keptBits);
        half = drop > 0 ? std::int32_t{1} << (drop - 1) : 0;
        mask = static_cast<std::int32_t>(~((std::uint32_t{1} << drop) - 1));
    }

    bool drops() const { return mask != -1; }

    // Past 255 the byte is written as 255 with its dropped bits cleared, but the error is
    // counted from 255; below 0 it is written as 0.
    std::uint32_t reduce(std::int32_t value) {
        const std::int32_t rounded = (half + error + value) & mask;
        const std::int32_t reached = rounded > 255 ? 255 : (rounded < 0 ? 0 : rounded);
        error += value - reached;
        return static_cast<std::uint32_t>(reached & mask);
    }
};

// Bytes is the pixel size as far as the word goes; only channel bytes inside the pixel take part.
template <int Bytes>
void ditherRows(unsigned char* pixels, int bytesPerPixel, int rowStride, int width, int height,
                DitherChannel (&channels)[3]) {
    constexpr int channelCount = Bytes < 3 ? Bytes : 3;
    const std::ptrdiff_t pixelStep = bytesPerPixel;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels + std::ptrdiff_t{y} * rowStride;
        // Even rows run right to left, odd rows left to right, so the error leaves a row at the
        // end where the next one starts.
        const bool backward = (y % 2) == 0;
        unsigned char* pixel = backward ? row + (width - 1) * pixelStep : row;
        const std::ptrdiff_t step = backward ? -pixelStep : pixelStep;
        for (int x = 0; x < width; ++x, pixel += step) {
            for (int c = 0; c < channelCount; ++c) {
                pixel[c] = static_cast<unsigned char>(channels[c].reduce(pixel[c]));
            }
            // The new word holds only the three channels.
            if constexpr (Bytes == 4) pixel[3] = 0;
        }
    }
}

}  // namespace

void ditherPixels(const DitherRequest& request) {
    const auto [pixels, bytesPerPixel, rowStride, width, height, keepBits] = request;
    const int bytes = wordBytes(bytesPerPixel);
    if (pixels == nullptr || height <= 0 || width <= 0 || bytes == 0) return;
    DitherChannel channels[3] = {DitherChannel(keepBits[0]), DitherChannel(keepBits[1]),
                                 DitherChannel(keepBits[2])};
    bool anyDropped = false;
    for (int c = 0; c < bytes && c < 3; ++c) anyDropped = anyDropped || channels[c].drops();
    if (!anyDropped) return;
    switch (bytes) {
        case 1:
            ditherRows<1>(pixels, bytesPerPixel, rowStride, width, height, channels);
            break;
        case 2:
            ditherRows<2>(pixels, bytesPerPixel, rowStride, width, height, channels);
            break;
        case 3:
            ditherRows<3>(pixels, bytesPerPixel, rowStride, width, height, channels);
            break;
        default:
            ditherRows<4>(pixels, bytesPerPixel, rowStride, width, height, channels);
            break;
    }
}

}  // namespace pocketlaunch::detail
