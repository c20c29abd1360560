#include <gtest/gtest.h>

#include <vector>

#include "support/image/pixel_transfer.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes repeated(const Bytes& pixel, int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return bytes;
}

TEST(DitherReduce, CarriesTheErrorAlongASerpentine) {
    Bytes pixels = repeated({100, 100, 100}, 8);
    ditherReduce(pixels.data(), 3, 12, 4, 2, 5, 5, 5);
    // Row 0 runs from the right (104, 96, 104, 96), row 1 from the left with the error carried.
    const Bytes low = {96, 96, 96}, high = {104, 104, 104};
    Bytes expected;
    for (const Bytes* pixel : {&low, &high, &low, &high, &high, &low, &high, &low}) {
        expected.insert(expected.end(), pixel->begin(), pixel->end());
    }
    EXPECT_EQ(pixels, expected);
}

TEST(DitherReduce, OverflowCountsTheErrorFrom255) {
    Bytes pixels = {253, 253, 253, 253, 0, 0};
    ditherReduce(pixels.data(), 3, 6, 2, 1, 5, 6, 8);
    EXPECT_EQ(pixels, (Bytes{248, 252, 253, 248, 0, 0}));
}

TEST(DitherReduce, FourthByteIsClearedUnlessNothingDrops) {
    Bytes pixel = {10, 20, 30, 0xAA};
    ditherReduce(pixel.data(), 4, 4, 1, 1, 8, 8, 8);
    EXPECT_EQ(pixel, (Bytes{10, 20, 30, 0xAA}));
    ditherReduce(pixel.data(), 4, 4, 1, 1, 5, 8, 8);
    EXPECT_EQ(pixel, (Bytes{8, 20, 30, 0}));
}

TEST(DitherReduce, ZeroBitsClearAndMultiplesStay) {
    Bytes pixels;
    for (int v = 0; v < 256; v += 32)
        pixels.insert(pixels.end(), {77, 1, static_cast<unsigned char>(v)});
    const Bytes original = pixels;
    ditherReduce(pixels.data(), 3, static_cast<int>(pixels.size()), 8, 1, 0, 8, 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        EXPECT_EQ(pixels[i], 0);
        EXPECT_EQ(pixels[i + 1], original[i + 1]);
        EXPECT_EQ(pixels[i + 2], original[i + 2]);
    }
}

TEST(DitherReduce, KeptBitsAboveEightCountAsEight) {
    Bytes pixels = {100, 101, 102, 103};
    ditherReduce(pixels.data(), 4, 4, 1, 1, 9, 12, 8);
    EXPECT_EQ(pixels, (Bytes{100, 101, 102, 103}));
}

TEST(DitherReduce, NarrowPixelsDitherOnlyTheirOwnBytes) {
    // One-byte pixels in rows of 4 with 2 bytes of padding, which must stay untouched.
    Bytes grey = {100, 100, 100, 100, 0xEE, 0xEE, 100, 100, 100, 100, 0xEE, 0xEE};
    ditherReduce(grey.data(), 1, 6, 4, 2, 5, 5, 5);
    EXPECT_EQ(grey, (Bytes{96, 104, 96, 104, 0xEE, 0xEE, 104, 96, 104, 96, 0xEE, 0xEE}));

    Bytes pairs = {100, 7, 100, 7, 0xEE};
    ditherReduce(pairs.data(), 2, 5, 2, 1, 5, 8, 0);
    EXPECT_EQ(pairs, (Bytes{96, 7, 104, 7, 0xEE}));
}

TEST(DitherReduce, EmptySizesTouchNothing) {
    Bytes pixel = {100, 100, 100};
    for (const auto& [width, height] : {std::pair{0, 1}, {1, 0}, {-1, 1}, {1, -1}}) {
        ditherReduce(pixel.data(), 3, 3, width, height, 5, 5, 5);
        EXPECT_EQ(pixel, (Bytes{100, 100, 100}));
    }
}

}  // namespace
