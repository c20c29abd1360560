// Whole-number box downscales between byte-channel layouts. The box rows are first summed
// column by column into a small buffer (a loop the compiler vectorises), then each box's
// columns are added and averaged by the truncated reciprocal, exactly as the general walk does.
#include <algorithm>

#include "support/image/pixel_transfer/rows.h"
#include "support/image/pixel_transfer/simd.h"

namespace {

// Source bytes summed per chunk of the destination row.
constexpr std::int64_t kChunkBytes = 3072;

template <typename Sum>
void sumBoxRows(Sum* sums, const unsigned char* source, std::ptrdiff_t rowStep, int rows,
                std::int64_t bytes) {
    for (std::int64_t b = 0; b < bytes; ++b) sums[b] = source[b];
    for (int r = 1; r < rows; ++r) {
        const unsigned char* row = source + r * rowStep;
        for (std::int64_t b = 0; b < bytes; ++b) sums[b] = static_cast<Sum>(sums[b] + row[b]);
    }
}

}  // namespace

BoxAverage::BoxAverage(ByteChannelOrder source, ByteChannelOrder destination, bool backward,
                       int boxWidth, int boxHeight, std::uint32_t reciprocal)
    : source_(source),
      destination_(destination),
      backward_(backward),
      boxWidth_(boxWidth),
      boxHeight_(boxHeight),
      reciprocal_(reciprocal) {}

std::int64_t BoxAverage::maxBoxWidth(int sourceBytesPerPixel) {
    return kChunkBytes / sourceBytesPerPixel;
}

void BoxAverage::averageRow(unsigned char* destination, const unsigned char* source,
                            std::ptrdiff_t rowStep, std::int64_t count) const {
#ifdef POCKETLAUNCH_X86_SIMD
    if (vectorFits()) {
        averageRowVector(destination, source, rowStep, count);
        return;
    }
#endif
    if (boxHeight_ <= 257) {
        averageChunks<std::uint16_t>(destination, source, rowStep, count);
    } else {
        averageChunks<std::uint32_t>(destination, source, rowStep, count);
    }
}

template <typename Sum>
void BoxAverage::averageChunks(unsigned char* destination, const unsigned char* source,
                               std::ptrdiff_t rowStep, std::int64_t count) const {
    Sum sums[kChunkBytes];
    const std::int64_t boxBytes = std::int64_t{boxWidth_} * source_.bytesPerPixel;
    const std::int64_t boxesPerChunk = kChunkBytes / boxBytes;
    for (std::int64_t first = 0; first < count; first += boxesPerChunk) {
        const std::int64_t boxes = std::min(boxesPerChunk, count - first);
        // A backward row takes the boxes of its chunk from the mirrored span, last box first.
        const std::int64_t lowestBox = backward_ ? count - first - boxes : first;
        sumBoxRows(sums, source + lowestBox * boxBytes, rowStep, boxHeight_, boxes * boxBytes);
        for (std::int64_t t = 0; t < boxes; ++t) {
            const Sum* box = sums + (backward_ ? boxes - 1 - t : t) * boxBytes;
            unsigned char* out = destination + (first + t) * destination_.bytesPerPixel;
            for (int c = 0; c < 3; ++c) {
                std::uint32_t sum = 0;
                for (int k = 0; k < boxWidth_; ++k) {
                    sum += box[k * source_.bytesPerPixel + source_.offsets[c]];
                }
                out[destination_.offsets[c]] =
                    static_cast<unsigned char>((sum * reciprocal_) >> 16);
            }
        }
    }
}
