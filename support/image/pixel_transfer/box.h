// Whole-number box downscales between byte-channel layouts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/image/pixel_transfer/rows.h"

namespace pocketlaunch::detail {

// What a box downscale of one call averages: each destination pixel averages `boxWidth` source
// pixels on each of `boxHeight` rows by the truncated reciprocal.
struct BoxShape {
    ByteChannelOrder source;
    ByteChannelOrder destination;
    bool backward;
    int boxWidth;
    int boxHeight;
    std::uint32_t reciprocal;
};

class BoxAverage {
  public:
    explicit BoxAverage(const BoxShape& shape);
    // `rowStep` is the signed distance from one box row to the next.
    void averageRow(unsigned char* destination, const unsigned char* source, std::ptrdiff_t rowStep,
                    std::int64_t count) const;
    // The widest box a row can average.
    static std::int64_t maxBoxWidth(int sourceBytesPerPixel);

  private:
    template <typename Sum>
    void averageChunks(unsigned char* destination, const unsigned char* source,
                       std::ptrdiff_t rowStep, std::int64_t count) const;

    BoxShape shape_;
};

}  // namespace pocketlaunch::detail
