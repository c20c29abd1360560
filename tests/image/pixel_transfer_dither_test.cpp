/*
 * Checks ditherReduce against referenceDither, a step-by-step copy of the same arithmetic, and
 * against small pictures traced by hand. ditherReduce rounds up to three channel bytes of each
 * pixel in place to their kept high bits and carries the rounding error on to the next pixel. The
 * random test compares whole buffers, padding included, so any byte changed outside the pixels
 * shows. The remaining tests pin down the serpentine order, the clamp at 255, the fourth byte,
 * zero and over-eight kept bits, narrow pixels and empty sizes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/image/pixel_transfer.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Concatenates count copies of pixel; a count of 0 or less gives an empty vector.
Bytes repeated(const Bytes& pixel, int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return bytes;
}

// The rounding as written out step by step: q = (half + e + v) AND mask, written as 255 AND mask
// with the error counted from 255 above 255, as 0 below 0, else as q.
void referenceDither(unsigned char* pixels, int bytesPerPixel, int rowStride, int width, int height,
                     const int (&keep)[3]) {
    // There is one error per channel, never reset between pixels or rows, so the error left by the
    // last pixel of a row carries into the first pixel visited in the next row.
    int error[3] = {0, 0, 0};
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width; ++i) {
            // Even rows are visited from the right end and odd rows from the left: with width 4,
            // row 0 visits x = 3, 2, 1, 0 and row 1 visits 0, 1, 2, 3.
            const int x = y % 2 == 0 ? width - 1 - i : i;
            unsigned char* pixel = pixels + y * rowStride + x * bytesPerPixel;
            unsigned char word[4] = {0, 0, 0, 0};
            // Pixels of one or two bytes are dithered only in their own channels. A fourth byte
            // stays 0 in word, so the reference clears it.
            for (int c = 0; c < 3 && c < bytesPerPixel; ++c) {
                const int drop = 8 - keep[c];
                // keep 5 gives drop 3, half 4 and mask ~7. keep 8 gives drop 0, half 0 and a mask
                // of all ones, so the byte stays as it is. keep 0 gives half 128 and mask ~255, so
                // every sum becomes 0 or 256.
                const int half = drop > 0 ? 1 << (drop - 1) : 0;
                const int mask = ~((1 << drop) - 1);
                const int q = (half + error[c] + pixel[c]) & mask;
                // A sum that reaches 256 writes the highest kept level, for example 255 & ~7 =
                // 248. A negative sum writes 0.
                const int written = q > 255 ? 255 & mask : (q < 0 ? 0 : q);
                // After an overflow the error is taken against 255, not against the level written:
                // 253 with keep 5 and no error gives q = 256, writes 248 and leaves an error of
                // -2.
                error[c] += pixel[c] - (q > 255 ? 255 : written);
                word[c] = static_cast<unsigned char>(written);
            }
            // The whole pixel is rewritten from word, so a four-byte pixel's last byte becomes 0.
            for (int b = 0; b < bytesPerPixel; ++b) pixel[b] = word[b];
        }
    }
}

// Random pictures of every pixel size and every kept-bit count, against the steps written out.
TEST(DitherReduce, MatchesTheRoundingWrittenOut) {
    // A fixed seed makes a failing round come back with the same pictures.
    unsigned state = 7;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // Keeps 15 bits of the state, a value from 0 to 32767.
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    for (int round = 0; round < 400; ++round) {
        const int bytesPerPixel = 3 + next() % 2;
        const int width = 1 + next() % 19, height = 1 + next() % 5;
        // Each row ends in zero to two padding bytes. They are filled at random too and the
        // reference never changes them, so the comparison requires ditherReduce to leave them
        // alone.
        const int rowStride = width * bytesPerPixel + next() % 3;
        const int keep[3] = {next() % 9, next() % 9, next() % 9};
        // With all 8 bits kept, ditherReduce leaves a fourth byte as it is while the reference
        // clears it, so that case is left to the fourth-byte test.
        if (keep[0] == 8 && keep[1] == 8 && keep[2] == 8) continue;
        Bytes pixels(static_cast<std::size_t>(rowStride) * height);
        // Runs near 0 and 255 push the error to both clamps.
        for (unsigned char& byte : pixels) {
            const int kind = next() % 4;
            byte = static_cast<unsigned char>(kind == 0   ? next() % 8
                                              : kind == 1 ? 248 + next() % 8
                                                          : next() % 256);
        }
        Bytes expected = pixels;
        referenceDither(expected.data(), bytesPerPixel, rowStride, width, height, keep);
        ditherReduce(pixels.data(), bytesPerPixel, rowStride, width, height, keep[0], keep[1],
                     keep[2]);
        // ASSERT stops at the first round that differs and names it.
        ASSERT_EQ(pixels, expected) << "round " << round;
    }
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
    // Row 0 is visited right to left. The second pixel's 253 overflows to 248 with error -2, so
    // the first pixel sums 4 - 2 + 253 = 255 and writes 248. Green, with 6 bits kept, meets 0
    // first, then 2 + 253 = 255, and 255 & ~3 = 252.
    ditherReduce(pixels.data(), 3, 6, 2, 1, 5, 6, 8);
    EXPECT_EQ(pixels, (Bytes{248, 252, 253, 248, 0, 0}));
}

TEST(DitherReduce, FourthByteIsClearedUnlessNothingDrops) {
    Bytes pixel = {10, 20, 30, 0xAA};
    ditherReduce(pixel.data(), 4, 4, 1, 1, 8, 8, 8);
    EXPECT_EQ(pixel, (Bytes{10, 20, 30, 0xAA}));
    ditherReduce(pixel.data(), 4, 4, 1, 1, 5, 8, 8);
    // With 5 bits kept, 10 gives (4 + 10) & ~7 = 8. Because bits drop, the fourth byte is cleared.
    EXPECT_EQ(pixel, (Bytes{8, 20, 30, 0}));
}

TEST(DitherReduce, ZeroBitsClearAndMultiplesStay) {
    Bytes pixels;
    for (int v = 0; v < 256; v += 32)
        pixels.insert(pixels.end(), {77, 1, static_cast<unsigned char>(v)});
    const Bytes original = pixels;
    // Channel 0 keeps no bits and ends at 0, and channel 1 keeps all 8. Channel 2 keeps 3 bits:
    // each multiple of 32 gives (16 + v) & ~31 = v with no error left, so the error stays 0.
    ditherReduce(pixels.data(), 3, static_cast<int>(pixels.size()), 8, 1, 0, 8, 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        EXPECT_EQ(pixels[i], 0);
        EXPECT_EQ(pixels[i + 1], original[i + 1]);
        EXPECT_EQ(pixels[i + 2], original[i + 2]);
    }
}

TEST(DitherReduce, KeptBitsAboveEightCountAsEight) {
    Bytes pixels = {100, 101, 102, 103};
    // Kept counts of 9 and 12 act as 8, so nothing drops and the fourth byte keeps 103.
    ditherReduce(pixels.data(), 4, 4, 1, 1, 9, 12, 8);
    EXPECT_EQ(pixels, (Bytes{100, 101, 102, 103}));
}

TEST(DitherReduce, NarrowPixelsDitherOnlyTheirOwnBytes) {
    // One-byte pixels in rows of 4 with 2 bytes of padding, which must stay untouched.
    Bytes grey = {100, 100, 100, 100, 0xEE, 0xEE, 100, 100, 100, 100, 0xEE, 0xEE};
    ditherReduce(grey.data(), 1, 6, 4, 2, 5, 5, 5);
    EXPECT_EQ(grey, (Bytes{96, 104, 96, 104, 0xEE, 0xEE, 104, 96, 104, 96, 0xEE, 0xEE}));

    Bytes pairs = {100, 7, 100, 7, 0xEE};
    // Two-byte pixels: channel 0 keeps 5 bits and channel 1 all 8. The 0 given for channel 2 has
    // no byte to act on, and the last byte is padding.
    ditherReduce(pairs.data(), 2, 5, 2, 1, 5, 8, 0);
    EXPECT_EQ(pairs, (Bytes{96, 7, 104, 7, 0xEE}));
}

TEST(DitherReduce, EmptySizesTouchNothing) {
    Bytes pixel = {100, 100, 100};
    // Zero and negative widths and heights.
    for (const auto& [width, height] : {std::pair{0, 1}, {1, 0}, {-1, 1}, {1, -1}}) {
        ditherReduce(pixel.data(), 3, 3, width, height, 5, 5, 5);
        EXPECT_EQ(pixel, (Bytes{100, 100, 100}));
    }
}

}  // namespace
