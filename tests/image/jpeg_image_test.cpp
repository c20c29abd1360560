#include "support/image/jpeg_image.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>

#include "tests/support/emulator_limits.h"
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/image/jpeg_decode.h"
#include "support/image/jpeg_glue.h"
#include "tests/image/empty_scan_jpeg.h"
#include "tests/image/image_test_support.h"
#include "tests/image/libjpeg_reference.h"

namespace {

using pocketlaunch::detail::decodeJpeg;
using pocketlaunch::detail::JpegFailure;
using pocketlaunch::detail::jpegScanLimit;
using pocketlaunch::detail::jpegWorkBudget;
using pocketlaunch::detail::kMaxJpegScans;

Bytes jpegFile(const char* name) {
    return readBytes(testDataPath(std::string("jpeg/") + name));
}

// JpegImage leaves the buffer with its caller: the test keeps it in a vector.
int load(JpegImage& image, Bytes& file) {
    return image.loadMemory(file.data(), static_cast<int>(file.size()));
}

TEST(JpegImage, TwoByOnePicture) {
    JpegImage image;
    Bytes file = jpegFile("jpeg_2x1_q90.jpg");
    ASSERT_EQ(load(image, file), 0);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    Bytes expected = readPnm(testDataPath("jpeg/jpeg_2x1_q90.ppm")).samples;
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 6), expected);

    // Into blue, green, red: byte 0 of each pixel lands in byte 2 and byte 2 in byte 0.
    Bytes bgr(6);
    EXPECT_EQ(image.copyRgbInto(bgr.data(), 0, 3, 6, 8, 8, 8, 0, 16, 8, 0, 0, 2, 1), 0);
    EXPECT_EQ(
        bgr, (Bytes{expected[2], expected[1], expected[0], expected[5], expected[4], expected[3]}));
    EXPECT_EQ(channelOf(image), (Bytes{expected[0], expected[3]}));
}

TEST(JpegImage, GreyPictureHasOneBytePerPixel) {
    JpegImage image;
    Bytes file = jpegFile("jpeg_grey.jpg");
    ASSERT_EQ(load(image, file), 0);
    EXPECT_EQ(image.bitsPerPixel, 8);
    Bytes levels = readPnm(testDataPath("jpeg/jpeg_grey.pgm")).samples;
    EXPECT_EQ(Bytes(image.pixels, image.pixels + levels.size()), levels);
    Bytes before(image.pixels, image.pixels + levels.size());
    image.reduceDepth(3, 3, 3);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + levels.size()), before);
}

TEST(JpegImage, DataThatIsNoJpegKeepsThePreviousDimensions) {
    JpegImage image;
    Bytes picture = jpegFile("jpeg_rgb420_q85.jpg");
    ASSERT_EQ(load(image, picture), 0);
    Bytes tga = readBytes(testDataPath("tga/tga24_bl_raw.tga"));
    Bytes untouched = tga;
    EXPECT_EQ(load(image, tga), 1);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 37);
    EXPECT_EQ(image.height, 23);
    EXPECT_EQ(tga, untouched);
    EXPECT_EQ(image.loadMemory(nullptr, 0), 1);
    EXPECT_EQ(image.loadMemory(picture.data(), -5), 1);
}

TEST(JpegImage, ReduceDepthDithersColourPictures) {
    JpegImage image;
    Bytes file = jpegFile("jpeg_rgb444_q85.jpg");
    ASSERT_EQ(load(image, file), 0);
    image.reduceDepth(5, 6, 5);
    Bytes rgb = rgbOf(image);
    bool changed = false;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        ASSERT_EQ(rgb[i] & 7, 0);
        ASSERT_EQ(rgb[i + 1] & 3, 0);
        ASSERT_EQ(rgb[i + 2] & 7, 0);
    }
    Bytes original = readPnm(testDataPath("jpeg/jpeg_rgb444_q85.ppm")).samples;
    for (std::size_t i = 0; i < rgb.size(); ++i) changed |= rgb[i] != original[i];
    EXPECT_TRUE(changed);
}

// A marker whose length runs past the end: the skip stops at the end of the buffer.
TEST(JpegImage, SkipPastTheEndStopsThere) {
    Bytes file = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f'};
    JpegImage image;
    EXPECT_EQ(load(image, file), 1);
    EXPECT_EQ(image.pixels, nullptr);
}

TEST(JpegImage, EveryTruncationStaysInsideTheBuffer) {
    for (const char* name : {"jpeg_rgb420_q85.jpg", "jpeg_rgb420_progressive.jpg"}) {
        Bytes whole = jpegFile(name);
        for (std::size_t size = 0; size < whole.size(); size += 5) {
            // An exact-size heap copy, so a read past it is seen.
            Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            JpegImage image;
            int result = load(image, cut);
            LibjpegDecode reference = decodeWithLibjpeg(cut);
            ASSERT_EQ(result, reference.decoded ? 0 : 1) << name << " cut at " << size;
            if (result == 0) {
                ASSERT_EQ(Bytes(image.pixels, image.pixels + reference.samples.size()),
                          reference.samples);
            }
        }
    }
}

// Memory running out is brought about with a POSIX address-space limit.
#ifndef _WIN32
// The 2x1 picture with its frame header claiming 30000 x 30000 pixels (2.7 GB decoded).
Bytes hugeJpeg() {
    Bytes file = jpegFile("jpeg_2x1_q90.jpg");
    for (std::size_t i = 0; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = file[i + 7] = 30000 >> 8;
            file[i + 6] = file[i + 8] = 30000 & 0xFF;
            break;
        }
    }
    return file;
}

// Exit code 0 when loading under a 512 MB address-space limit fails cleanly.
int loadWithLittleMemory() {
    setImagePixelLimit(UINT64_MAX);
    rlimit limit{512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &limit);
    Bytes file = hugeJpeg();
    JpegImage image;
    int result = load(image, file);
    return result == 1 && image.pixels == nullptr ? 0 : 2;
}

TEST(JpegImageDeathTest, NoMemoryForThePixelsIsALoadFailure) {
    if (const std::string why = addressSpaceLimitMissing(); !why.empty()) GTEST_SKIP() << why;
    EXPECT_EXIT(std::exit(loadWithLittleMemory()), ::testing::ExitedWithCode(0),
                "Insufficient memory");
}
#endif  // _WIN32

TEST(JpegImage, LoadFileOfDataThatIsNoJpegReleasesTheBufferOnce) {
    JpegImage image;
    ASSERT_EQ(image.loadFile(ceForm(testDataPath("jpeg/jpeg_2x1_q90.jpg")).c_str()), 0);
    // The sanitizers see a buffer freed twice or not at all.
    EXPECT_EQ(image.loadFile(ceForm(testDataPath("damaged/jpeg_holds_tga.jpg")).c_str()), 1);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
}

JpegFailure decode(JpegImage& image, const Bytes& file) {
    return decodeJpeg(image, file.data(), file.size());
}

TEST(JpegLimits, ScansPastTheLimitFailTheLoad) {
    for (int components : {1, 3}) {
        EmptyScanJpeg file;
        file.components = components;
        file.scans = kMaxJpegScans;
        JpegImage image;
        EXPECT_EQ(decode(image, file.bytes()), JpegFailure::None) << components;
        EXPECT_EQ(image.width, 8);
        file.scans = kMaxJpegScans + 1;
        EXPECT_EQ(decode(image, file.bytes()), JpegFailure::TooManyScans) << components;
        EXPECT_EQ(image.pixels, nullptr);
    }
}

// A picture's scans together may walk 32 pictures of the limit's size.
TEST(JpegLimits, LargerPicturesMayHaveFewerScans) {
    EXPECT_EQ(jpegScanLimit(1, UINT64_MAX), kMaxJpegScans);
    EXPECT_EQ(jpegScanLimit(kDefaultImagePixelLimit, kDefaultImagePixelLimit), 32);
    EXPECT_EQ(jpegScanLimit(64 * 64, 64 * 64 * 2), 64);

    // 4:2:0 scans of one component, which walk fewer blocks than the budget allows.
    EmptyScanJpeg file;
    file.width = file.height = 64;
    file.components = 3;
    file.firstSampling = 0x22;
    file.componentsPerScan = 1;
    file.scans = 64;
    ScopedPixelLimit limit(64 * 64 * 2);
    JpegImage image;
    EXPECT_EQ(decode(image, file.bytes()), JpegFailure::None);
    file.scans = 65;
    EXPECT_EQ(decode(image, file.bytes()), JpegFailure::TooManyScans);
}

TEST(JpegLimits, PicturesOverThePixelLimitAreRefusedBeforeDecoding) {
    Bytes small = jpegFile("jpeg_2x1_q90.jpg");
    Bytes picture = jpegFile("jpeg_rgb420_q85.jpg");  // 37 x 23
    JpegImage image;
    {
        ScopedPixelLimit limit(37 * 23);
        EXPECT_EQ(decode(image, picture), JpegFailure::None);
        EXPECT_EQ(image.width, 37);
    }
    ScopedPixelLimit limit(37 * 23 - 1);
    ASSERT_EQ(decode(image, small), JpegFailure::None);
    EXPECT_EQ(decode(image, picture), JpegFailure::TooManyPixels);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 2);  // refused before anything changed
    EXPECT_EQ(load(image, picture), 1);
}

// With the pixel limit lifted, pictures whose bytes do not fit a 32-bit address space are
// refused, never allocated short: 21,858 x 65,500 x 3 is 4 GiB and 129,704 bytes, 16,385 x
// 32,768 x 4 passes 2 GiB, 65,500 x 65,500 x 4 passes 16 GiB.
TEST(JpegLimits, PicturesPastA32BitAddressSpaceAreRefused) {
    if (SIZE_MAX > UINT32_MAX) GTEST_SKIP() << "a 64-bit address space holds these pictures";
    ScopedPixelLimit limit(UINT64_MAX);
    struct Picture {
        int width;
        int height;
        int components;
    };
    for (Picture picture :
         {Picture{21858, 65500, 3}, Picture{16385, 32768, 4}, Picture{65500, 65500, 4}}) {
        EmptyScanJpeg file;
        file.width = picture.width;
        file.height = picture.height;
        file.components = picture.components;
        file.progressive = false;
        JpegImage image;
        EXPECT_EQ(decode(image, file.bytes()), JpegFailure::NoMemory) << picture.width;
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(JpegLimits, DefaultLimitRefusesAHugeDeclaredPicture) {
    ASSERT_EQ(imagePixelLimit(), kDefaultImagePixelLimit);
    EmptyScanJpeg file;
    file.width = file.height = 65500;  // 4.3 G pixels from about 150 bytes
    file.components = 3;
    file.progressive = false;
    JpegImage image;
    EXPECT_EQ(decode(image, file.bytes()), JpegFailure::TooManyPixels);
    file.width = 65500;
    file.height = static_cast<int>(kDefaultImagePixelLimit / 65500 + 1);
    EXPECT_EQ(decode(image, file.bytes()), JpegFailure::TooManyPixels);
}

// Nothing can show two components or more than four: such pictures are refused before the
// library allocates anything for them (ten components once took 495 MB and gave black).
TEST(JpegLimits, OnlyGreyColourAndInkPicturesAreDecoded) {
    for (int components : {1, 2, 3, 4, 5, 10}) {
        EmptyScanJpeg file;
        file.width = file.height = 16;
        file.components = components;
        file.scans = 3;
        JpegImage image;
        bool showable = components == 1 || components == 3 || components == 4;
        EXPECT_EQ(decode(image, file.bytes()),
                  showable ? JpegFailure::None : JpegFailure::NotShowable)
            << components;
        EXPECT_EQ(image.pixels != nullptr, showable) << components;
    }
}

// A picture may do 700 coefficients' work for each block of one component at the pixel limit:
// at a limit of 256 x 256 pixels (1024 blocks) a picture of n components pays 136 a block for
// keeping its coefficients and its output pass, 8 a pixel for converting inks when it has four
// components, and, for each DC scan of all its components, 9 a block when Huffman-coded and 65
// when arithmetic-coded. With Huffman coding a 256 x 256 picture of three components may then
// have 10 scans and a 256 x 96 one of four 22; with arithmetic coding a 256 x 256 one of one
// component 8 and one of three 1. The scan limit alone lets all have 32. The few hundred bytes
// of headers are charged too, within the margin.
TEST(JpegLimits, TheWorkIsBudgeted) {
    ScopedPixelLimit limit(256 * 256);
    ASSERT_EQ(jpegWorkBudget(256 * 256), 700u * 1024);
    ASSERT_EQ(jpegScanLimit(256 * 256, 256 * 256), 32);
    struct Picture {
        int components;
        int height;
        bool arithmetic;
        int scansThatLoad;
    };
    for (Picture picture : {Picture{3, 256, false, 10}, Picture{4, 96, false, 22},
                            Picture{1, 256, true, 8}, Picture{3, 256, true, 1}}) {
        for (int restartInterval : {0, 1}) {
            EmptyScanJpeg file;
            file.width = 256;
            file.height = picture.height;
            file.components = picture.components;
            file.arithmetic = picture.arithmetic;
            file.restartInterval = restartInterval;
            file.scans = picture.scansThatLoad;
            JpegImage image;
            EXPECT_EQ(decode(image, file.bytes()), JpegFailure::None)
                << picture.components << " " << picture.arithmetic << " " << restartInterval;
            file.scans += 1;
            EXPECT_EQ(decode(image, file.bytes()), JpegFailure::TooMuchWork)
                << picture.components << " " << picture.arithmetic << " " << restartInterval;
            EXPECT_EQ(image.pixels, nullptr);
        }
    }
}

// A picture of one scan is charged once the scan is set up, before rows are made for it: at a
// limit of 256 x 256 pixels one of four components at the limit costs 72 a block and 8 a pixel
// for its inks, 800 a block of the limit, and gets no rows; one of three components 216.
TEST(JpegLimits, APictureOfOneScanOverTheBudgetGetsNoRows) {
    ScopedPixelLimit limit(256 * 256);
    for (int components : {3, 4}) {
        EmptyScanJpeg file;
        file.width = file.height = 256;
        file.components = components;
        file.progressive = false;
        JpegImage image;
        EXPECT_EQ(decode(image, file.bytes()),
                  components == 3 ? JpegFailure::None : JpegFailure::TooMuchWork);
        EXPECT_EQ(image.pixels != nullptr, components == 3);
    }
}

}  // namespace
