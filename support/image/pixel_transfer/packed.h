// Two-byte packed pixels to byte channels, 1:1.
#pragma once

#include <cstdint>

#include "support/image/pixel_transfer/rows.h"

namespace pocketlaunch::detail {

// Two-byte source pixels with packed channels of 1 to 8 bits (5-5-5 and the like) to byte
// channels: each sample widened by appending zero bits.
class PackedExpand {
  public:
    PackedExpand(const int (&bits)[3], const int (&shifts)[3], ByteChannelOrder destination,
                 bool backward);
    void convertRow(unsigned char* destination, const unsigned char* source,
                    std::int64_t count) const;

  private:
    void convertPixels(unsigned char* destination, const unsigned char* source, std::int64_t first,
                       std::int64_t end, std::int64_t count) const;

    ByteChannelOrder destination_;
    PackedOrder order_;
};

}  // namespace pocketlaunch::detail
