// Row converters behind the fast transfer paths. Each converts one destination row from the
// source pixels that the general walk would read for it, with identical bytes. The source
// pointer is the lowest-addressed source pixel of the row's span; a backward row gives
// destination pixel i the (count - 1 - i)th source group of that span.
#pragma once

#include <cstddef>
#include <cstdint>

// Where channels A, B and C sit in a pixel whose channels are whole 8-bit bytes.
struct ByteChannelOrder {
    int bytesPerPixel;
    int offsets[3];
};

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
    bool backward_;
    bool plainCopy_;
    alignas(16) unsigned char shuffle_[16];
    alignas(16) unsigned char keep_[16];
};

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

    int bits_[3];
    int shifts_[3];
    ByteChannelOrder destination_;
    bool backward_;
    alignas(16) unsigned char fromFirst_[2][16];
    alignas(16) unsigned char fromSecond_[2][16];
    alignas(16) unsigned char keep_[2][16];
};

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
    ByteChannelOrder destination_;
    bool backward_;
    std::uint32_t keep_;
    // Entries arranged as destination pixel words, channel bytes only.
    std::uint32_t entries_[256];
};

// Whole-number box downscale between byte-channel layouts: each destination pixel averages
// `boxWidth` source pixels on each of `boxHeight` rows by the truncated reciprocal.
class BoxAverage {
  public:
    BoxAverage(ByteChannelOrder source, ByteChannelOrder destination, bool backward, int boxWidth,
               int boxHeight, std::uint32_t reciprocal);
    // `rowStep` is the signed distance from one box row to the next.
    void averageRow(unsigned char* destination, const unsigned char* source, std::ptrdiff_t rowStep,
                    std::int64_t count) const;
    // The widest box a row can average.
    static std::int64_t maxBoxWidth(int sourceBytesPerPixel);

  private:
    // The vector path sums boxes of up to 257 pixels in 16-bit lanes.
    bool vectorFits() const;
    void averageRowVector(unsigned char* destination, const unsigned char* source,
                          std::ptrdiff_t rowStep, std::int64_t count) const;
    template <typename Sum>
    void averageChunks(unsigned char* destination, const unsigned char* source,
                       std::ptrdiff_t rowStep, std::int64_t count) const;

    ByteChannelOrder source_;
    ByteChannelOrder destination_;
    bool backward_;
    int boxWidth_;
    int boxHeight_;
    std::uint32_t reciprocal_;
};
