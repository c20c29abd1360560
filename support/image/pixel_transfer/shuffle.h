// Byte-channel pixels to byte-channel pixels, 1:1.
#pragma once

#include <cstdint>

#include "support/image/pixel_transfer/rows.h"

namespace pocketlaunch::detail {

// One source pixel to one destination pixel, both with byte channels.
class ByteShuffle {
  public:
    ByteShuffle(ByteChannelOrder source, ByteChannelOrder destination, bool backward);
    void convertRow(unsigned char* destination, const unsigned char* source,
                    std::int64_t count) const;

  private:
    void convertPixels(unsigned char* destination, const unsigned char* source, std::int64_t first,
                       std::int64_t end, std::int64_t count) const;

    ByteChannelOrder source_;
    ByteChannelOrder destination_;
    bool plainCopy_;
    ShuffleOrder order_;
};

}  // namespace pocketlaunch::detail
