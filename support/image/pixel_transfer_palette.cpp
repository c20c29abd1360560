// Palette indices to byte channels, 1:1.
#include "support/image/pixel_transfer_rows.h"

PaletteExpand::PaletteExpand(const unsigned char* palette, ByteChannelOrder destination,
                             bool backward)
    : palette_(palette), destination_(destination), backward_(backward) {}

// Each index byte selects a 3-byte palette entry, written reversed into the destination's three
// offsets. Backward reads the indices from the last one, mirroring the row. Destination bytes at
// other offsets are left untouched.
void PaletteExpand::convertRow(unsigned char* destination, const unsigned char* source,
                               std::int64_t count) const {
    const int bytes = destination_.bytesPerPixel;
    const int a = destination_.offsets[0];
    const int b = destination_.offsets[1];
    const int c = destination_.offsets[2];
    const std::int64_t step = backward_ ? -1 : 1;
    const unsigned char* index = backward_ ? source + count - 1 : source;
    for (std::int64_t i = 0; i < count; ++i, index += step) {
        const unsigned char* entry = palette_ + 3 * static_cast<unsigned>(*index);
        unsigned char* out = destination + i * bytes;
        // The entry is reversed the same way as in the general walk, so both paths match.
        out[a] = entry[2];
        out[b] = entry[1];
        out[c] = entry[0];
    }
}
