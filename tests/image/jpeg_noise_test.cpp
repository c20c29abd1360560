// The work budget against coded data as dense as it gets: noise, at a pixel limit of a small
// picture's size, where the budget scales down with it.
#include <gtest/gtest.h>

#include <cstddef>

#include "support/image/jpeg_decode.h"
#include "support/image/jpeg_glue.h"
#include "support/image/jpeg_image.h"
#include "tests/image/image_test_support.h"
#include "tests/image/noise_jpeg.h"

namespace {

using pocketlaunch::detail::decodeJpeg;
using pocketlaunch::detail::jpegDataLimit;
using pocketlaunch::detail::JpegFailure;
using pocketlaunch::detail::jpegWorkBudget;

constexpr int kSide = 128;

JpegSettings picture(J_COLOR_SPACE colours) {
    JpegSettings settings;
    settings.width = settings.height = kSide;
    settings.colourSpace = colours;
    return settings;
}

JpegFailure decode(const Bytes& file) {
    JpegImage image;
    return decodeJpeg(image, file.data(), file.size());
}

struct NoiseCase {
    const char* name;
    JpegSettings settings;
    int noiseRows;
    JpegFailure expected;
};

// At a pixel limit of the picture's size, 128 x 128, a picture may do 700 coefficients' work
// for each of its 256 blocks of one component, and have 3 bytes a pixel (48 KiB). Noise at
// quality 100 takes about 1.6 bytes a sample with Huffman coding (a restart in every MCU adds
// 2 a block) and 1.1 with arithmetic coding; a byte costs 4 (Huffman), 8 (a refinement scan) or
// 40 (arithmetic). So Huffman-coded grey noise costs under 500 a block and loads, with a
// restart in every MCU too, while arithmetic-coded grey noise costs some 3000 and is refused,
// but loads in the top eighth of the picture. Four components in a picture of half the limit
// (128 x 64): their blocks and the conversion of their inks cost 400 a block of the limit; all
// of noise passes the data limit, an eighth of it loads, and arithmetic-coded a quarter of it
// passes the budget. Colour noise in libjpeg's progressive
// script, refinement scans included, costs far more than 700 (520 of it the blocks of a 4:2:0
// picture), and an eighth of it loads.
TEST(JpegNoise, CodedBytesAreBudgeted) {
    ScopedPixelLimit limit(kSide * kSide);
    ASSERT_EQ(jpegWorkBudget(kSide * kSide), 700u * 256);
    ASSERT_EQ(jpegDataLimit(kSide * kSide), 3u * kSide * kSide);
    const JpegSettings grey = picture(JCS_GRAYSCALE);
    JpegSettings cmyk = picture(JCS_CMYK);
    cmyk.height = kSide / 2;
    const JpegSettings colour = picture(JCS_RGB);
    const NoiseCase cases[] = {
        {"grey", grey, kSide, JpegFailure::None},
        {"grey, restart every MCU", restartEveryMcu(grey), kSide, JpegFailure::None},
        {"grey, arithmetic", arithmetic(grey), kSide, JpegFailure::TooMuchWork},
        {"grey, arithmetic, restart every MCU", restartEveryMcu(arithmetic(grey)), kSide,
         JpegFailure::TooMuchWork},
        {"grey, arithmetic, top eighth", arithmetic(grey), kSide / 8, JpegFailure::None},
        {"CMYK", cmyk, kSide / 2, JpegFailure::TooMuchData},
        {"CMYK, top eighth", cmyk, kSide / 16, JpegFailure::None},
        {"CMYK, arithmetic, top quarter", arithmetic(cmyk), kSide / 8, JpegFailure::TooMuchWork},
        {"colour, progressive", progressive(colour), kSide, JpegFailure::TooMuchWork},
        {"colour, progressive, top eighth", progressive(colour), kSide / 8, JpegFailure::None},
    };
    for (const NoiseCase& c : cases) {
        EXPECT_EQ(decode(noiseJpeg(c.settings, c.noiseRows)), c.expected) << c.name;
    }
}

// A picture of one scan is stopped where its bytes pass the budget: the rows below are never
// decoded (cleared, where the mid grey of the picture would show).
TEST(JpegNoise, TheBudgetIsCheckedAsTheDataArrives) {
    ScopedPixelLimit limit(kSide * kSide);
    Bytes file = noiseJpeg(arithmetic(picture(JCS_GRAYSCALE)), kSide / 2);
    JpegImage image;
    ASSERT_EQ(decodeJpeg(image, file.data(), file.size()), JpegFailure::TooMuchWork);
    ASSERT_NE(image.pixels, nullptr);
    const unsigned char* lastRow = image.pixels + std::size_t(kSide) * (kSide - 1);
    EXPECT_EQ(Bytes(lastRow, lastRow + kSide), Bytes(kSide, 0));
    EXPECT_NE(Bytes(image.pixels, image.pixels + kSide), Bytes(kSide, 0));
}

}  // namespace
