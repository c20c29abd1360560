// The TGA layout that TgaImage reads in place: an 18-byte header without ID field, a colour map
// of 256 blue, green, red entries when bit 0 of the colour-map type is set, then uncompressed
// rows of 8-, 16-, 24- or 32-bit pixels, left to right, stored bottom row first unless
// descriptor bit 5 is set.
#pragma once

#include <cstddef>

constexpr std::size_t kTgaHeaderSize = 18;
constexpr std::size_t kTgaColorMapSize = 768;
constexpr unsigned char kTgaTopFirst = 0x20;
constexpr unsigned char kTgaRightToLeft = 0x10;

// A little-endian 16-bit header field.
inline unsigned readTgaWord(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8u);
}

// Checks a whole TGA file against its size and brings it into that layout. Returns data itself
// when the file already has it, a new malloc block holding the decoded file otherwise (data
// stays the caller's), or nullptr when the file is short, damaged, not a picture this reader
// knows, or no memory is left.
unsigned char* toReadableTga(unsigned char* data, std::size_t size);
