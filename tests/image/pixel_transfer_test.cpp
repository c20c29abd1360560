/*
 * Tests transferChannel, transferRgb and transferPaletted, which copy pixels between buffers of
 * different layouts and sizes. The walk cases use one-byte pixels with one 8-bit channel, so only
 * the resampling shows. Halving or more averages groups of source pixels, a smaller shrink or a
 * growth picks or repeats pixels, a negative source size reads that axis from its far end, and a
 * negative destination size takes the source size. The remaining tests cover channels of other
 * widths and shifts inside pixel words, bits outside every channel that must survive, absent
 * channels and palette sources.
 */
#include "support/image/pixel_transfer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// One-byte pixels, one 8-bit channel: the walk's arithmetic with nothing else in the way.
Bytes transferBytes(const Bytes& source, int sourceWidth, int sourceHeight, int destinationWidth,
                    int destinationHeight, std::size_t destinationSize) {
    // The 0xEE fill keeps every byte the transfer does not write visible.
    Bytes destination(destinationSize, 0xEE);
    // A negative destination width stands for the source width, so the row stride follows the
    // source's absolute width.
    const int stride = destinationWidth < 0 ? std::abs(sourceWidth) : destinationWidth;
    transferChannel(destination.data(), 1, stride, 8, 0, destinationWidth, destinationHeight,
                    source.data(), 1, std::abs(sourceWidth), 8, 0, sourceWidth, sourceHeight);
    return destination;
}

struct WalkCase {
    std::string name;
    Bytes source;
    int sourceWidth;
    int sourceHeight;
    int destinationWidth;
    int destinationHeight;
    Bytes expected;
};

Bytes filled(std::size_t count, unsigned char value) {
    return Bytes(count, value);
}

// The upper half, from count / 2 on, holds second; with an odd count, second gets the extra byte.
Bytes halves(std::size_t count, unsigned char first, unsigned char second) {
    Bytes bytes(count, first);
    for (std::size_t i = count / 2; i < count; ++i) bytes[i] = second;
    return bytes;
}

const std::vector<WalkCase>& walkCases() {
    // A 4 x 4 to 2 x 2 walk averages blocks: (10 + 20 + 50 + 60) / 4 = 35. Boxes of 255 give 254
    // for three bytes and 252 for a thousand, but stay 255 at 65536 bytes and above. Half 100 and
    // half 201 over 70000 bytes averages 10,535,000 / 70000 = 150.5, truncated to 150. 5 to 2
    // averages pairs and drops the fifth pixel, 3 to 2 picks 10 and 20, and 3 to 7 repeats the
    // pixels 3, 2 and 2 times.
    static const std::vector<WalkCase> cases = {
        {"FourByFourToTwoByTwo",
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160},
         4,
         4,
         2,
         2,
         {35, 55, 115, 135}},
        {"ThreeOf255Give254", filled(3, 255), 3, 1, 1, 1, {254}},
        {"Box1000Of255Gives252", filled(1000, 255), 1000, 1, 1, 1, {252}},
        {"BoxOf65536StaysExact", filled(65536, 255), 256, 256, 1, 1, {255}},
        {"BoxOver65536IsAveraged", filled(65537, 255), 65537, 1, 1, 1, {255}},
        {"BoxOver65536TruncatesItsAverage", halves(70000, 100, 201), 70000, 1, 1, 1, {150}},
        {"FiveToTwo", {10, 20, 30, 40, 50}, 5, 1, 2, 1, {15, 35}},
        {"FiveToTwoBackward", {10, 20, 30, 40, 50}, -5, 1, 2, 1, {45, 25}},
        {"ThreeToTwo", {10, 20, 30}, 3, 1, 2, 1, {10, 20}},
        {"ThreeToTwoBackward", {10, 20, 30}, -3, 1, 2, 1, {30, 20}},
        {"ThreeToSeven", {10, 20, 30}, 3, 1, 7, 1, {10, 10, 10, 20, 20, 30, 30}},
        {"ThreeToSevenBackward", {10, 20, 30}, -3, 1, 7, 1, {30, 30, 30, 20, 20, 10, 10}},
        {"ColumnToHeightTwo", {10, 20, 30}, 1, 3, 1, 2, {10, 20}},
        {"ColumnToHeightTwoFromLastRow", {10, 20, 30}, 1, -3, 1, 2, {30, 20}},
        {"RowsAveragedSeparately", {10, 20, 30, 40, 50, 60, 70, 80}, 4, 2, 1, 2, {25, 65}},
        {"NegativeDestinationWidthTakesSourceWidth", {1, 2, 3, 4, 5}, 5, 1, -1, 1, {1, 2, 3, 4, 5}},
        {"NegativeDestinationSizesKeepBothAxes",
         {1, 2, 3, 4, 5, 6},
         -3,
         -2,
         -1,
         -1,
         {6, 5, 4, 3, 2, 1}},
    };
    return cases;
}

class ResamplingWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(ResamplingWalk, GivesTheExpectedBytes) {
    // The destination is exactly as long as the expected bytes, so every byte is compared.
    const WalkCase& c = GetParam();
    EXPECT_EQ(transferBytes(c.source, c.sourceWidth, c.sourceHeight, c.destinationWidth,
                            c.destinationHeight, c.expected.size()),
              c.expected);
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(EdgeCases, ResamplingWalk, testing::ValuesIn(walkCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ResamplingWalk, EmptySizesWriteNothing) {
    const Bytes source = {1, 2, 3, 4};
    // Each call has one size of zero. In the last call both source sizes are zero and the
    // destination takes them, so the 0xEE fill must survive every call.
    EXPECT_EQ(transferBytes(source, 2, 2, 0, 2, 4), filled(4, 0xEE));
    EXPECT_EQ(transferBytes(source, 2, 2, 2, 0, 4), filled(4, 0xEE));
    EXPECT_EQ(transferBytes(source, 0, 2, 2, 2, 4), filled(4, 0xEE));
    EXPECT_EQ(transferBytes(source, 2, 0, 2, 2, 4), filled(4, 0xEE));
    EXPECT_EQ(transferBytes(source, 0, 0, -1, -1, 4), filled(4, 0xEE));
}

Bytes ramp(std::size_t count) {
    Bytes bytes(count);
    // Multiplying by 7 modulo 251 makes neighbouring bytes differ, so a step that skips or repeats
    // a byte shows.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 7 % 251);
    return bytes;
}

TEST(ResamplingWalk, SizesFrom32768StepExactly) {
    constexpr int wide = 70000;
    const Bytes row = ramp(wide);
    // 70000 pixels along either axis, copied 1:1, mirrored, or laid out as a column, must come out
    // byte for byte.
    EXPECT_EQ(transferBytes(row, wide, 1, -1, 1, wide), row);
    EXPECT_EQ(transferBytes(row, -wide, 1, wide, 1, wide), Bytes(row.rbegin(), row.rend()));
    EXPECT_EQ(transferBytes(row, 1, wide, 1, wide, wide), row);

    // Halving averages each pair and truncates, as in (row[0] + row[1]) / 2.
    Bytes pairs(wide / 2);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        pairs[i] = static_cast<unsigned char>((row[2 * i] + row[2 * i + 1]) / 2);
    }
    EXPECT_EQ(transferBytes(row, wide, 1, wide / 2, 1, pairs.size()), pairs);
    EXPECT_EQ(transferBytes(row, 1, wide, 1, wide / 2, pairs.size()), pairs);
}

// Pixel bytes for a 16-bit 5-5-5 word.
Bytes word555(int red, int green, int blue, bool top = false) {
    // Bit 15 is set only for top. Red takes bits 10 to 14, green 5 to 9 and blue 0 to 4, and the
    // word is stored low byte first.
    const int word = (top ? 0x8000 : 0) | (red << 10) | (green << 5) | blue;
    return {static_cast<unsigned char>(word & 0xFF), static_cast<unsigned char>(word >> 8)};
}

TEST(ChannelArithmetic, FiveBitSamplesWidenByAppendingZeros) {
    const Bytes source = word555(31, 0, 15);
    Bytes destination(3, 0xEE);
    // Destination channels take 8 bits at shifts 16, 8 and 0, and the source's 5-bit channels sit
    // at 10, 5 and 0. Red 31 becomes 31 << 3 = 248 in byte 2, and blue 15 becomes 120 in byte 0.
    transferRgb(destination.data(), 3, 3, 8, 16, 8, 8, 8, 0, -1, -1, source.data(), 2, 2, 5, 10, 5,
                5, 5, 0, 1, 1);
    EXPECT_EQ(destination, (Bytes{120, 0, 248}));
}

TEST(KeepMask, BitFifteenOfFiveFiveFiveSurvives) {
    const Bytes source = {0x00, 0x80, 0xFF};
    for (const bool top : {false, true}) {
        Bytes destination = word555(0, 0, 0, top);
        // A three-byte source goes into a 5-5-5 word: 255 narrows to 31 and 128 to 16. Bit 15 lies
        // outside all three channels and keeps what the destination held.
        transferRgb(destination.data(), 2, 2, 5, 10, 5, 5, 5, 0, -1, -1, source.data(), 3, 3, 8, 16,
                    8, 8, 8, 0, 1, 1);
        EXPECT_EQ(destination, word555(31, 16, 0, top));
    }
}

TEST(KeepMask, AlphaBytesSurvive) {
    const Bytes source = {1, 2, 3, 4, 5, 6};
    Bytes destination = {0, 0, 0, 0xA1, 0, 0, 0, 0xA2};
    // 24-bit source into 32-bit pixels: each destination pixel's fourth byte is outside every
    // channel and keeps 0xA1 or 0xA2.
    transferRgb(destination.data(), 4, 8, 8, 16, 8, 8, 8, 0, -1, -1, source.data(), 3, 6, 8, 16, 8,
                8, 8, 0, 2, 1);
    EXPECT_EQ(destination, (Bytes{1, 2, 3, 0xA1, 4, 5, 6, 0xA2}));
}

TEST(KeepMask, OneChannelLeavesTheOthers) {
    const Bytes value = {128};
    Bytes word = {0xFF, 0xFF};
    // A 5-bit channel at shift 5 receives 128 narrowed to 16. 0xFFFF with bits 5 to 9 cleared and
    // 16 << 5 set is 0xFE1F, stored as 0x1F, 0xFE.
    transferChannel(word.data(), 2, 2, 5, 5, -1, -1, value.data(), 1, 1, 8, 0, 1, 1);
    EXPECT_EQ(word, (Bytes{0x1F, 0xFE}));

    const Bytes bgr = {10, 20, 30, 40, 50, 60};
    Bytes destination = {1, 2, 3, 4, 5, 6};
    // Byte 2 of each source pixel goes to byte 1 of the destination, and the destination's bytes 0
    // and 2 stay.
    transferChannel(destination.data(), 3, 6, 8, 8, -1, -1, bgr.data(), 3, 6, 8, 16, 2, 1);
    EXPECT_EQ(destination, (Bytes{1, 30, 3, 4, 60, 6}));
}

TEST(KeepMask, AbsentChannels) {
    const Bytes source = {10, 20, 30};
    Bytes destination = {1, 2, 3};
    // A channel of 0 bits counts as absent.
    transferRgb(destination.data(), 3, 3, 0, 16, 0, 8, 0, 0, -1, -1, source.data(), 3, 3, 8, 16, 8,
                8, 8, 0, 1, 1);
    EXPECT_EQ(destination, (Bytes{1, 2, 3})) << "absent destination channels are not written";

    transferRgb(destination.data(), 3, 3, 8, 16, 8, 8, 8, 0, -1, -1, source.data(), 3, 3, 0, 16, 8,
                8, 0, 0, 1, 1);
    EXPECT_EQ(destination, (Bytes{0, 20, 0})) << "absent source channels read as 0";
}

TEST(ChannelArithmetic, BitCountsAboveEightCountAsEight) {
    const Bytes source = {200, 0x77};
    Bytes destination = {0xFF, 0xFF};
    // 12 and 16 bits act as 8: the low source byte 200 lands in the low destination byte, and the
    // second byte keeps 0xFF.
    transferChannel(destination.data(), 2, 2, 12, 0, -1, -1, source.data(), 2, 2, 16, 0, 1, 1);
    EXPECT_EQ(destination, (Bytes{200, 0xFF}));
}

TEST(ChannelArithmetic, ShiftsOutsideThePixelWordMakeTheChannelAbsent) {
    const Bytes source = {10, 20, 30, 40};
    // The shifts cover values past the 32 bits of a four-byte word, a negative shift and both int
    // extremes.
    for (const int shift : {32, 40, -1, INT_MAX, INT_MIN}) {
        Bytes destination = {1, 2, 3, 4};
        transferRgb(destination.data(), 4, 4, 8, shift, 8, 8, 8, 0, -1, -1, source.data(), 4, 4, 8,
                    16, 8, 8, 8, 0, 1, 1);
        EXPECT_EQ(destination, (Bytes{10, 20, 3, 4})) << "destination channel at shift " << shift;

        destination = {1, 2, 3, 4};
        transferRgb(destination.data(), 4, 4, 8, 16, 8, 8, 8, 0, -1, -1, source.data(), 4, 4, 8,
                    shift, 8, 8, 8, 0, 1, 1);
        EXPECT_EQ(destination, (Bytes{10, 20, 0, 4})) << "source channel at shift " << shift;

        destination = {1, 2, 3, 4};
        transferChannel(destination.data(), 4, 4, 8, 8, -1, -1, source.data(), 4, 4, 8, shift, 1,
                        1);
        EXPECT_EQ(destination, (Bytes{1, 0, 3, 4})) << "single channel at shift " << shift;
    }
}

TEST(Paletted, EntryBytesFeedChannelsWithoutWidening) {
    const Bytes palette = {1, 2, 3, 250, 251, 252, 7, 8, 9};
    const Bytes indices = {1, 0, 2, 1};
    // Entries stored blue, green, red come out red, green, blue in A, B, C. Averaged 2:1:
    Bytes destination(6, 0xEE);
    // Indices 1, 0, 2, 1 are read in pairs into 2 x 1 pixels. Channel A at shift 0 takes entry
    // byte 2, B takes byte 1 and C byte 0, and each pair is averaged and truncated.
    transferPaletted(destination.data(), 3, 6, 8, 0, 8, 8, 8, 16, 2, 1, indices.data(),
                     palette.data(), 4, 4, 1);
    EXPECT_EQ(destination, (Bytes{(252 + 3) / 2, (251 + 2) / 2, (250 + 1) / 2, (9 + 252) / 2,
                                  (8 + 251) / 2, (7 + 250) / 2}));
    // 1:1 into 32-bit pixels with channel C absent:
    Bytes withAlpha = {0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7};
    // Channels A and B land in bytes 2 and 1. Bytes 0 and 3 of each pixel keep their 0xD values,
    // and C, with 0 bits, writes nothing.
    transferPaletted(withAlpha.data(), 4, 8, 8, 16, 8, 8, 0, 0, -1, -1, indices.data(),
                     palette.data(), 2, 2, 1);
    EXPECT_EQ(withAlpha, (Bytes{0xD0, 251, 252, 0xD3, 0xD4, 2, 3, 0xD7}));
}

}  // namespace
