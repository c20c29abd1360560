// Palette indices to byte channels, 1:1.
#pragma once

#include <cstdint>

#include "support/image/pixel_transfer/rows.h"

namespace pocketlaunch::detail {

// One-byte palette indices to byte channels: entry byte 2 to A, 1 to B, 0 to C.
class PaletteExpand {
  public:
    // `highestIndex` is the highest index in the source: entries past it are never read.
    PaletteExpand(const unsigned char* palette, int highestIndex, ByteChannelOrder destination,
                  bool backward);
    static int highestIndex(const unsigned char* indices, std::int64_t count);
    void convertRow(unsigned char* destination, const unsigned char* source,
                    std::int64_t count) const;

  private:
    PaletteTable table_;
};

}  // namespace pocketlaunch::detail
