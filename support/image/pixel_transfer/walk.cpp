// The general resampling walk: every layout, every size, one pixel word at a time.
#include "support/image/pixel_transfer/walk.h"

#include <cstdlib>

namespace pocketlaunch::detail {

namespace {

// One source axis: its pixel count, the index walked first, and +1 or -1 for the walk direction.
struct AxisStart {
    std::int64_t size;
    std::int64_t start;
    int direction;
};

// A negative source size walks that axis from its last pixel towards its first.
AxisStart sourceAxis(int size) {
    // For example, size -5 gives {5, 4, -1}: start at the last pixel and go back.
    const std::int64_t magnitude = std::llabs(static_cast<long long>(size));
    if (size < 0) return {magnitude, magnitude - 1, -1};
    return {magnitude, 0, 1};
}

// A step is source pixels per destination pixel in 16.16 fixed point. Shrinking averages a box of
// its integer part, while enlarging takes one sample. For example, step 163840 (2.5) gives a side
// of 2.
std::int64_t boxSide(std::int64_t step) {
    return step >= 65536 ? step >> 16 : 1;
}

// Adds the channels of one source sample to the box sums.
void addSample(const TransferRequest& request, const unsigned char* pixel,
               std::uint64_t (&sums)[3]) {
    if (request.palette != nullptr) {
        // An index picks a 3-byte entry whose bytes are stored in reverse channel order, so
        // channel 0 takes entry[2].
        const unsigned char* entry = request.palette + 3 * static_cast<std::size_t>(*pixel);
        sums[0] += entry[2];
        sums[1] += entry[1];
        sums[2] += entry[0];
        return;
    }
    const std::uint32_t word = readPixelWord(pixel, wordBytes(request.source.bytesPerPixel));
    for (int c = 0; c < request.channelCount; ++c) {
        const PixelChannel channel = request.source.channels[c];
        // A channel with no bits keeps a zero sum.
        if (channel.bits != 0) sums[c] += (word >> channel.shift) & channelMask(channel.bits);
    }
}

int sourceBits(const TransferRequest& request, int c) {
    // Palette entries always give 8-bit channels.
    return request.palette != nullptr ? 8 : request.source.channels[c].bits;
}

}  // namespace

std::optional<TransferWalk> planTransferWalk(const TransferRequest& request) {
    const AxisStart across = sourceAxis(request.source.width);
    const AxisStart down = sourceAxis(request.source.height);
    // An empty source has nothing to sample: the destination is left as it is.
    if (across.size == 0 || down.size == 0) return std::nullopt;
    // A negative destination size keeps the source size, so that axis is not scaled.
    const std::int64_t destinationWidth =
        request.destination.width < 0 ? across.size : request.destination.width;
    const std::int64_t destinationHeight =
        request.destination.height < 0 ? down.size : request.destination.height;
    if (destinationWidth == 0 || destinationHeight == 0) return std::nullopt;

    TransferWalk walk{};
    walk.sourceWidth = across.size;
    walk.sourceHeight = down.size;
    walk.destinationWidth = destinationWidth;
    walk.destinationHeight = destinationHeight;
    walk.startColumn = across.start;
    walk.startRow = down.start;
    walk.directionX = across.direction;
    walk.directionY = down.direction;
    // For example, 10 source columns into 4 give (10 << 16) / 4 = 163840, i.e. 2.5 columns per
    // output pixel and a box 2 wide.
    walk.stepX = (across.size << 16) / destinationWidth;
    walk.stepY = (down.size << 16) / destinationHeight;
    walk.boxWidth = boxSide(walk.stepX);
    walk.boxHeight = boxSide(walk.stepY);
    walk.boxPixels = static_cast<std::uint64_t>(walk.boxWidth * walk.boxHeight);
    // For example, a 2×2 box gives 65536 / 4 = 16384.
    walk.reciprocal =
        walk.boxPixels <= 65536 ? static_cast<std::uint32_t>(65536 / walk.boxPixels) : 0;
    std::uint32_t written = 0;
    for (int c = 0; c < request.channelCount; ++c) {
        const PixelChannel channel = request.destination.channels[c];
        if (channel.bits != 0) written |= channelMask(channel.bits) << channel.shift;
    }
    // These are the bits no destination channel covers; each written pixel keeps them from its old
    // value.
    walk.keepMask = ~written;
    return walk;
}

void transferGeneral(const TransferRequest& request) {
    // It plans again, so it can be called on its own, not only after transferPixels.
    const std::optional<TransferWalk> planned = planTransferWalk(request);
    if (!planned) return;
    const TransferWalk& walk = *planned;
    const PixelLayout& destination = request.destination;
    const SourcePixelLayout& source = request.source;
    const int destinationBytes = wordBytes(destination.bytesPerPixel);
    const std::ptrdiff_t sourcePixelStep = walk.directionX * std::ptrdiff_t{source.bytesPerPixel};
    const std::ptrdiff_t sourceRowStep = walk.directionY * std::ptrdiff_t{source.rowStride};
    // The first pixel walked: the last column or row of a flipped axis.
    const unsigned char* origin =
        source.pixels + walk.startRow * source.rowStride + walk.startColumn * source.bytesPerPixel;

    std::int64_t rowDistance = 0;
    for (std::int64_t j = 0; j < walk.destinationHeight; ++j, rowDistance += walk.stepY) {
        // The integer part of the 16.16 row position picks the source row. The signed row step
        // moves up the source when the axis is flipped.
        const unsigned char* sourceRow = origin + (rowDistance >> 16) * sourceRowStep;
        unsigned char* pixel = destination.pixels + j * destination.rowStride;
        std::int64_t columnDistance = 0;
        for (std::int64_t i = 0; i < walk.destinationWidth;
             ++i, columnDistance += walk.stepX, pixel += destination.bytesPerPixel) {
            const unsigned char* box = sourceRow + (columnDistance >> 16) * sourcePixelStep;
            std::uint64_t sums[3] = {};
            for (std::int64_t r = 0; r < walk.boxHeight; ++r) {
                for (std::int64_t k = 0; k < walk.boxWidth; ++k) {
                    // The box extends from the sample point in the walk direction on both axes.
                    addSample(request, box + r * sourceRowStep + k * sourcePixelStep, sums);
                }
            }
            // Read, modify, write: the uncovered bits survive, then each channel is ORed in at its
            // shift.
            std::uint32_t word = readPixelWord(pixel, destinationBytes) & walk.keepMask;
            for (int c = 0; c < request.channelCount; ++c) {
                const PixelChannel channel = destination.channels[c];
                if (channel.bits == 0) continue;
                // The box sum, in the source channel's bit depth, becomes a value of the
                // destination channel's bits.
                word |= boxChannelValue(sums[c], sourceBits(request, c), channel.bits, walk)
                        << channel.shift;
            }
            writePixelWord(pixel, destinationBytes, word);
        }
    }
}

}  // namespace pocketlaunch::detail
