// Decoding a TGA file into the layout that TgaImage reads in place: an 18-byte header without ID
// field, a colour map of 256 blue, green, red entries when bit 0 of the colour-map type is set,
// then uncompressed rows of pixels, left to right, stored bottom row first unless descriptor
// bit 5 is set.
#pragma once

#include <cstddef>

namespace pocketlaunch::detail {

constexpr std::size_t kTgaHeaderSize = 18;
constexpr std::size_t kTgaColorMapSize = 768;
constexpr unsigned char kTgaTopFirst = 0x20;
constexpr unsigned char kTgaRightToLeft = 0x10;

// A little-endian 16-bit header field.
inline unsigned readTgaWord(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8u);
}

// Why a TGA file was not taken.
enum class TgaFailure {
    None,
    HeaderCut,           // no buffer, or fewer bytes than the header
    EmptyPicture,        // width or height 0
    TooManyPixels,       // more pixels than imagePixelLimit()
    MapEntriesUnusable,  // an indexed picture whose map entries are not 15, 16, 24 or 32 bits
    MapCut,              // the ID field or colour map runs past the end
    PixelsCut,           // fewer pixel bytes than the picture needs
    RunLengthDepth,      // run-length data of a depth other than 8, 15, 16, 24 or 32
    RunLengthCut,        // run-length packets end before the picture is complete
    NoMemory,            // no memory for the decoded layout
};

// Checks a whole TGA file against its size and brings it into that layout. On success
// *readable is data itself when the file already has it, else a new malloc block holding the
// decoded file (data stays the caller's). Pixels are read as the depth says whatever the image
// type byte claims, except that run-length types 9 to 11 are decoded.
TgaFailure toReadableTga(unsigned char* data, std::size_t size, unsigned char** readable);

}  // namespace pocketlaunch::detail
