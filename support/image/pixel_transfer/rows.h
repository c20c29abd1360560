// What the row converters behind the fast transfer paths share. Each converter converts one
// destination row from the source pixels that the general walk would read for it, with
// identical bytes. The source pointer is the lowest-addressed source pixel of the row's span; a
// backward row gives destination pixel i the (count - 1 - i)th source group of that span.
#pragma once

#include <cstdint>

namespace pocketlaunch::detail {

// Where channels A, B and C sit in a pixel whose channels are whole 8-bit bytes.
struct ByteChannelOrder {
    int bytesPerPixel;
    int offsets[3];
};

// The destination pixels [first, end) of a row that a vector kernel converted.
struct PixelSpan {
    std::int64_t first;
    std::int64_t end;
};

// A byte shuffle of four pixels within 16 bytes: destination byte i takes source byte
// order[i]; bytes where keep[i] is 0xFF keep the destination's own.
struct ShuffleOrder {
    int sourceBytes;
    int destinationBytes;
    bool backward;
    alignas(16) unsigned char order[16];
    alignas(16) unsigned char keep[16];
    // The same shuffle over a block of 32 pixels into a 3-byte destination, for kernels that
    // permute across 32-byte vectors: destination bytes [32k, 32k + 32) of the block take
    // wideOrder[k][j] of the 64 source bytes from wideWindow[k] of the block. Unset for 4-byte
    // destinations.
    unsigned char wideOrder[3][32];
    int wideWindow[3];
};

// Two-byte packed pixels to byte channels, eight pixels at a time: channels A and B packed into
// one 16-byte register and C into another, then shuffled into the 24 or 32 destination bytes
// (fromFirst and fromSecond for the first and second 16 of them).
struct PackedOrder {
    int bits[3];
    int shifts[3];
    int destinationBytes;
    bool backward;
    alignas(16) unsigned char fromFirst[2][16];
    alignas(16) unsigned char fromSecond[2][16];
    alignas(16) unsigned char keep[2][16];
};

// Palette entries arranged as destination pixel words, channel bytes only, the other bytes
// kept from the destination.
struct PaletteTable {
    int destinationBytes;
    bool backward;
    std::uint32_t keep;
    std::uint32_t entries[256];
    // Bytes 0-2 of every entry, a table each, for kernels that look up a vector of indices at
    // once.
    unsigned char bytePlanes[3][256];
};

}  // namespace pocketlaunch::detail
