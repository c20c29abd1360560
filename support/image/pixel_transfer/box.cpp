// Whole-number box downscales between byte-channel layouts. The box rows are first summed
// column by column into a small buffer (a loop the compiler vectorises), then each box's
// columns are added and averaged by the truncated reciprocal, exactly as the general walk does.
#include "support/image/pixel_transfer/box.h"

#include <algorithm>

#include "support/image/pixel_transfer/vector_path.h"

namespace pocketlaunch::detail {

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

BoxAverage::BoxAverage(const BoxShape& shape) : shape_(shape) {}

std::int64_t BoxAverage::maxBoxWidth(int sourceBytesPerPixel) {
    return kChunkBytes / sourceBytesPerPixel;
}

void BoxAverage::averageRow(unsigned char* destination, const unsigned char* source,
                            std::ptrdiff_t rowStep, std::int64_t count) const {
    // The vector kernels sum up to 257 pixels in 16-bit lanes.
    const RowKernels* kernels = vectorKernels();
    if (kernels != nullptr && std::int64_t{shape_.boxWidth} * shape_.boxHeight <= 257) {
        kernels->averageBoxes(shape_, destination, source, rowStep, count);
        return;
    }
    if (shape_.boxHeight <= 257) {
        averageChunks<std::uint16_t>(destination, source, rowStep, count);
    } else {
        averageChunks<std::uint32_t>(destination, source, rowStep, count);
    }
}

template <typename Sum>
void BoxAverage::averageChunks(unsigned char* destination, const unsigned char* source,
                               std::ptrdiff_t rowStep, std::int64_t count) const {
    Sum sums[kChunkBytes];
    const std::int64_t boxBytes = std::int64_t{shape_.boxWidth} * shape_.source.bytesPerPixel;
    const std::int64_t boxesPerChunk = kChunkBytes / boxBytes;
    for (std::int64_t first = 0; first < count; first += boxesPerChunk) {
        const std::int64_t boxes = std::min(boxesPerChunk, count - first);
        // A backward row takes the boxes of its chunk from the mirrored span, last box first.
        const std::int64_t lowestBox = shape_.backward ? count - first - boxes : first;
        sumBoxRows(sums, source + lowestBox * boxBytes, rowStep, shape_.boxHeight,
                   boxes * boxBytes);
        for (std::int64_t t = 0; t < boxes; ++t) {
            const Sum* box = sums + (shape_.backward ? boxes - 1 - t : t) * boxBytes;
            unsigned char* out = destination + (first + t) * shape_.destination.bytesPerPixel;
            for (int c = 0; c < 3; ++c) {
                std::uint32_t sum = 0;
                for (int k = 0; k < shape_.boxWidth; ++k) {
                    sum += box[k * shape_.source.bytesPerPixel + shape_.source.offsets[c]];
                }
                out[shape_.destination.offsets[c]] =
                    static_cast<unsigned char>((sum * shape_.reciprocal) >> 16);
            }
        }
    }
}

}  // namespace pocketlaunch::detail
