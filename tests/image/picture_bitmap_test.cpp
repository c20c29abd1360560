#include "support/image/picture_bitmap.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/emulator_limits.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "support/image/jpeg_image.h"
#include "tests/image/empty_scan_jpeg.h"
#include "tests/image/image_test_support.h"
#include "tests/image/libjpeg_reference.h"
#include "tests/image/tga_test_file.h"

namespace {

struct Bitmap {
    DIBSECTION section{};
    Bytes pixels;
};

// Reads the bitmap out and deletes it.
Bitmap takeBitmap(HBITMAP handle) {
    Bitmap bitmap;
    EXPECT_EQ(GetObject(handle, sizeof bitmap.section, &bitmap.section),
              static_cast<int>(sizeof(DIBSECTION)));
    const BITMAP& rows = bitmap.section.dsBm;
    auto* bits = static_cast<unsigned char*>(rows.bmBits);
    bitmap.pixels.assign(bits, bits + rows.bmWidthBytes * rows.bmHeight);
    EXPECT_TRUE(DeleteObject(handle));
    return bitmap;
}

// The header of a top-down 24-bit section of the given size.
void expectHeader(const Bitmap& bitmap, int width, int height, int rowStride) {
    const BITMAPINFOHEADER& header = bitmap.section.dsBmih;
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, width);
#ifdef _WIN32
    // The system reports a section's height as positive, whichever way its rows run.
    EXPECT_EQ(header.biHeight, height);
#else
    EXPECT_EQ(header.biHeight, -height);
#endif
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, BI_RGB);
    EXPECT_EQ(header.biSizeImage, static_cast<DWORD>(rowStride * height));
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biYPelsPerMeter, 0);
    EXPECT_EQ(header.biClrUsed, 0u);
    EXPECT_EQ(header.biClrImportant, 0u);
    EXPECT_EQ(bitmap.section.dsBm.bmWidth, width);
    EXPECT_EQ(bitmap.section.dsBm.bmHeight, height);
    EXPECT_EQ(bitmap.section.dsBm.bmWidthBytes, rowStride);
    EXPECT_EQ(bitmap.section.dsBm.bmBitsPixel, 24);
}

class PictureBitmap : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { hideMessageBoxes(); }

    void SetUp() override {
        name = std::string("picture_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        for (const std::string& file : written) std::remove(file.c_str());
    }

    // Writes bytes into the program folder under the name plus extension; returns the name.
    std::string place(const Bytes& bytes, const std::string& extension) {
        std::string file = name + extension;
        written.push_back(executableFolder() + "/" + file);
        writeBytes(written.back(), bytes);
        return file;
    }

    // The bitmap for a file and the message boxes shown on the way.
    HBITMAP load(const std::string& file, std::string* messages) {
        ::testing::internal::CaptureStderr();
        HBITMAP bitmap = loadPictureBitmap(nullptr, file.c_str());
        *messages = ::testing::internal::GetCapturedStderr();
        return bitmap;
    }

    std::string name;
    std::vector<std::string> written;
};

TEST_F(PictureBitmap, ThreeByTwoTga) {
    TgaTestFile file;
    file.width = 3;
    file.height = 2;
    file.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    std::string messages;
    HBITMAP handle = load(place(file.bytes(), ".tga"), &messages);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(messages, "");
    Bitmap bitmap = takeBitmap(handle);
    expectHeader(bitmap, 3, 2, 12);
    // The top row (stored second) first; padding bytes are zero.
    EXPECT_EQ(bitmap.pixels, (Bytes{10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0,  //
                                    1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0}));
}

TEST_F(PictureBitmap, TwoByTwoJpeg) {
    Bytes jpeg = readBytes(testDataPath("jpeg/jpeg_2x2_q100.jpg"));
    LibjpegDecode reference = decodeWithLibjpeg(jpeg);
    ASSERT_TRUE(reference.decoded);
    std::string messages;
    HBITMAP handle = load(place(jpeg, ".jpg"), &messages);
    ASSERT_NE(handle, nullptr);
    Bitmap bitmap = takeBitmap(handle);
    expectHeader(bitmap, 2, 2, 8);
    Bytes expected;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const unsigned char* rgb = &reference.samples[(y * 2 + x) * 3];
            expected.insert(expected.end(), {rgb[2], rgb[1], rgb[0]});
        }
        expected.insert(expected.end(), {0, 0});
    }
    EXPECT_EQ(bitmap.pixels, expected);
}

TEST_F(PictureBitmap, GreyJpegShowsGrey) {
    std::string messages;
    HBITMAP handle = load(ceForm(testDataPath("jpeg/jpeg_grey.jpg")), &messages);
    ASSERT_NE(handle, nullptr);
    Bitmap bitmap = takeBitmap(handle);
    Bytes levels = readPnm(testDataPath("jpeg/jpeg_grey.pgm")).samples;
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
            const unsigned char* pixel =
                &bitmap.pixels[y * bitmap.section.dsBm.bmWidthBytes + x * 3];
            unsigned char level = levels[y * 37 + x];
            ASSERT_EQ(Bytes(pixel, pixel + 3), Bytes(3, level)) << x << "," << y;
        }
    }
}

TEST_F(PictureBitmap, FailuresShowTheirBoxAndGiveNoBitmap) {
    Bytes tga = readBytes(testDataPath("tga/tga24_bl_raw.tga"));
    struct Case {
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"", "file not found: some file\n"},
        {name + "_missing.tga", "file not found: some file\n"},
        {place(Bytes{}, ".tga"), "file not found: some file\n"},
        {place(tga, ".bmp"), "unknown file format: some file\n"},
        {place(tga, ".jpeg"), "unknown file format: some file\n"},
        {place(tga, ".jpg"), "file not found: some file\n"},
        {place(Bytes(tga.begin(), tga.begin() + 10), ".tga"), "file not found: some file\n"},
        {ceForm(testDataPath("damaged/jpeg_trunc_header.jpg")), "file not found: some file\n"},
    };
    for (const Case& c : cases) {
        std::string messages;
        EXPECT_EQ(load(c.file, &messages), nullptr) << c.file;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.file << ": " << messages;
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(loadPictureBitmap(nullptr, nullptr), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "file not found: some file\n");
}

// The rows a JpegImage delivers through copyRgbInto at the picture's size, in a bitmap's layout;
// empty when the picture does not load far enough to have a size.
Bytes rowsThroughThePicture(const Bytes& jpeg) {
    JpegImage image;
    image.loadMemory(const_cast<unsigned char*>(jpeg.data()), static_cast<int>(jpeg.size()));
    if (image.width == 0 || image.height == 0) return {};
    int rowStride = (image.width * 3 + 3) & ~3;
    Bytes rows(static_cast<std::size_t>(rowStride) * image.height, 0);
    EXPECT_EQ(image.copyRgbInto(rows.data(), 0, 3, rowStride, 8, 8, 8, 0, 16, 8, 0, 0, image.width,
                                image.height),
              kImageDone);
    return rows;
}

// Colour and grey JPEGs are decoded straight into the bitmap's rows, CMYK ones through the
// picture; either way the bitmap holds what the picture delivers, damaged files too.
TEST_F(PictureBitmap, JpegBitmapsHoldWhatThePictureDelivers) {
    for (const char* file :
         {"jpeg/jpeg_2x1_q90.jpg", "jpeg/jpeg_2x2_q100.jpg", "jpeg/jpeg_cmyk.jpg",
          "jpeg/jpeg_grey.jpg", "jpeg/jpeg_rgb420_progressive.jpg", "jpeg/jpeg_rgb420_q85.jpg",
          "jpeg/jpeg_rgb444_q85.jpg", "damaged/jpeg_prog_trunc50.jpg",
          "damaged/jpeg_prog_trunc_midscan.jpg", "damaged/jpeg_trunc50.jpg",
          "damaged/jpeg_soi_garbage.jpg"}) {
        Bytes jpeg = readBytes(testDataPath(file));
        Bytes expected = rowsThroughThePicture(jpeg);
        std::string messages;
        HBITMAP handle = load(place(jpeg, ".jpg"), &messages);
        if (expected.empty()) {
            EXPECT_EQ(handle, nullptr) << file;
            continue;
        }
        ASSERT_NE(handle, nullptr) << file;
        EXPECT_EQ(takeBitmap(handle).pixels, expected) << file;
    }
}

// With the pixel limit off, 140 bytes can declare 65,500 x 65,500 pixels: too large for a
// bitmap, which is found out before any row is decoded, and shown as a failure. Rows of 65,576
// bytes times 65,500 are 4 GiB and 260,704 bytes, which 32 bits would count as 260,704.
TEST_F(PictureBitmap, AJpegTooLargeForABitmapShowsTheBox) {
    ScopedPixelLimit limit(UINT64_MAX);
    for (auto [width, height] : {std::pair{65500, 65500}, std::pair{21858, 65500}}) {
        EmptyScanJpeg file;
        file.width = width;
        file.height = height;
        file.progressive = false;
        std::string picture = place(file.bytes(), ".jpg");
        std::string messages;
        EXPECT_EQ(load(picture, &messages), nullptr) << width << " x " << height;
#ifndef _WIN32  // only the POSIX layer's boxes print their text
        EXPECT_EQ(messages.substr(messages.find("file not found")), "file not found: some file\n");
#endif
    }
}

TEST_F(PictureBitmap, PicturesOverThePixelLimitShowTheBox) {
    std::string tga = place(readBytes(testDataPath("tga/tga24_bl_raw.tga")), ".tga");
    std::string jpeg = place(readBytes(testDataPath("jpeg/jpeg_rgb420_q85.jpg")), ".jpg");
    for (const std::string& file : {tga, jpeg}) {
        std::string messages;
        {
            ScopedPixelLimit limit(37 * 23 - 1);
            EXPECT_EQ(load(file, &messages), nullptr) << file;
#ifndef _WIN32  // only the POSIX layer's boxes print their text
            EXPECT_EQ(messages, "file not found: some file\n") << file;
#endif
        }
        HBITMAP bitmap = load(file, &messages);
        EXPECT_NE(bitmap, nullptr) << file;
        DeleteObject(bitmap);
    }
}

TEST_F(PictureBitmap, TgaNamedAsBothIsReadAsTga) {
    std::string messages;
    HBITMAP handle =
        load(place(readBytes(testDataPath("tga/tga32_bl_raw.tga")), ".tga.jpg"), &messages);
    ASSERT_NE(handle, nullptr);
    Bitmap bitmap = takeBitmap(handle);
    Bytes rgb = readPnm(testDataPath("tga/tga32_bl_raw.ppm")).samples;
    EXPECT_EQ(bitmap.pixels[0], rgb[2]);
    EXPECT_EQ(bitmap.pixels[2], rgb[0]);
    expectHeader(bitmap, 37, 23, 112);  // 37 x 3 rounded up
}

// Memory running out is brought about with a POSIX address-space limit.
#ifndef _WIN32
long addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) * 1024;
    }
    return 0;
}

// Exit code 0 when no bitmap comes back with spareMegabytes of address space to spare.
int bitmapWithLittleRoom(const std::string& picture, rlim_t spareMegabytes) {
    rlim_t room = static_cast<rlim_t>(addressSpaceInUse()) + (spareMegabytes << 20);
    rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    return loadPictureBitmap(nullptr, picture.c_str()) == nullptr ? 0 : 2;
}

// An 8-bit picture of 16 MB is read in place, but its 48 MB of bitmap rows do not fit in what
// the process may have: no bitmap, and the box says so.
TEST_F(PictureBitmap, NoMemoryForTheBitmapGivesNoBitmap) {
    if (const std::string why = addressSpaceLimitMissing(); !why.empty()) GTEST_SKIP() << why;
    TgaTestFile file;
    file.imageType = 3;
    file.depth = 8;
    file.width = 4000;
    file.height = 4000;
    file.pixels.assign(4000u * 4000u, 0x80);
    std::string picture = place(file.bytes(), ".tga");
    EXPECT_EXIT(std::exit(bitmapWithLittleRoom(picture, 40)), ::testing::ExitedWithCode(0),
                "^file not found: some file\n$");
}

// The CMYK picture with its frame header claiming 4000 x 4000 pixels: its 64 MB of samples and
// 48 MB of bitmap rows fit in 130 MB, the 48 MB for converting its inks to colours do not. A
// blank bitmap must not pass for the picture, and the box says so.
TEST_F(PictureBitmap, NoMemoryForConvertingInksGivesNoBitmap) {
    if (const std::string why = addressSpaceLimitMissing(); !why.empty()) GTEST_SKIP() << why;
    Bytes jpeg = readBytes(testDataPath("jpeg/jpeg_cmyk.jpg"));
    std::size_t frame = 0;
    while (frame + 8 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
    ASSERT_LT(frame + 8, jpeg.size());
    jpeg[frame + 5] = jpeg[frame + 7] = 4000 >> 8;
    jpeg[frame + 6] = jpeg[frame + 8] = 4000 & 0xFF;
    std::string picture = place(jpeg, ".jpg");
    EXPECT_EXIT(std::exit(bitmapWithLittleRoom(picture, 130)), ::testing::ExitedWithCode(0),
                "file not found: some file\n$");
}

// A JPEG file larger than any picture within the limits may be is refused before it is read:
// reading this sparse 1 GiB one whole would have taken its size in memory.
TEST_F(PictureBitmap, AJpegFilePastTheDataLimitIsNotRead) {
    std::string picture = place(readBytes(testDataPath("jpeg/jpeg_cmyk.jpg")), ".jpg");
    ASSERT_EQ(truncate(written.back().c_str(), off_t{1} << 30), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(loadPictureBitmap(nullptr, picture.c_str()) == nullptr ? 0 : 2);
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(usage.ru_maxrss, 256 * 1024);  // KiB
}
#endif  // _WIN32

TEST(MemoryBitmaps, HandlesAreCheckedAndFreedOnce) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 5;
    info.bmiHeader.biHeight = 3;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC dc = GetDC(nullptr);
    EXPECT_NE(dc, nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(GetObject(bitmap, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));
    BITMAP description{};
    EXPECT_EQ(GetObject(bitmap, 4, &description), 0);
    ASSERT_EQ(GetObject(bitmap, sizeof description, &description),
              static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(description.bmWidthBytes, 16);
    EXPECT_EQ(description.bmHeight, 3);
    EXPECT_EQ(description.bmBits, bits);
    EXPECT_EQ(Bytes(static_cast<unsigned char*>(bits), static_cast<unsigned char*>(bits) + 48),
              Bytes(48, 0));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(GetObject(bitmap, sizeof description, &description), 0);

    info.bmiHeader.biCompression = 3;
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

// Sections whose rows pass 2 GiB are refused, however far: 2^31 - 1 rows of 2^33 - 4 bytes
// pass a 64-bit count (and the rest, 4 bytes, would be mapped where size_t has 32 bits), and 4 GiB
// and a little would pass for a little there.
TEST(MemoryBitmaps, SectionsPast2GiBAreRefused) {
    struct Section {
        LONG width;
        LONG height;
        WORD bits;
    };
    for (Section section : {Section{INT32_MAX, -INT32_MAX, 32}, Section{21846, -65535, 24},
                            Section{1 << 14, 1 << 15, 32}}) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = section.width;
        info.bmiHeader.biHeight = section.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = section.bits;
        void* bits = &info;
        EXPECT_EQ(CreateDIBSection(GetDC(nullptr), &info, DIB_RGB_COLORS, &bits, nullptr, 0),
                  nullptr)
            << section.width << " x " << section.height << " x " << section.bits;
        EXPECT_EQ(bits, nullptr);
    }
}

}  // namespace

TEST(MemoryBitmaps, ANewSectionIsClearedEvenWhenItReusesPages) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 64;
    info.bmiHeader.biHeight = -64;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const std::size_t bytes = 64 * 64 * 3;
    for (int round = 0; round < 3; ++round) {
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        auto* pixels = static_cast<unsigned char*>(bits);
        EXPECT_EQ(Bytes(pixels, pixels + bytes), Bytes(bytes, 0)) << "round " << round;
        std::memset(pixels, 0xAB, bytes);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}
