/*
 * Tests TgaImage loading from a malloc buffer or a file, with bottom-first and right-to-left rows,
 * 15-bit pixels, grey with alpha, short colour maps and run-length packets all turned readable at
 * load. It also tests the copies out through copyRgbInto and copyRows, in-place dithering by
 * reduceDepth, and saveTga. Damaged buffers are checked twice: toReadableTga must name the reason,
 * and the load must return 1 and leave width, height and fileData cleared. The TgaSave fixture
 * writes each test's file next to the executable and removes it before and after.
 */
#include "support/image/tga_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "support/image/tga_decode.h"
#include "tests/image/image_test_support.h"
#include "tests/image/tga_test_file.h"

namespace {

using pocketlaunch::detail::TgaFailure;
using pocketlaunch::detail::toReadableTga;

// Loads bytes the way loadPictureBitmap does: the image takes a malloc copy.
int load(TgaImage& image, const Bytes& file) {
    // The buffer is handed to the image, and this helper never frees it.
    return image.loadMemory(mallocCopy(file), static_cast<int>(file.size()));
}

// Blue, green, red rows of the picture at its own size, top first.
Bytes bgrOf(TgaImage& image) {
    Bytes bgr(std::size_t(image.width) * image.height * 3);
    image.copyRgbInto(bgr.data(), 0, 3, image.width * 3, 8, 8, 8, 0, 16, 8, 0, 0, image.width,
                      image.height);
    return bgr;
}

// A 2 x 2, 24-bit picture. Descriptor 0 stores the bottom row first and 32 the top row first, as
// the next test shows.
TgaTestFile twoByTwo24(unsigned char descriptor) {
    TgaTestFile file;
    file.width = 2;
    file.height = 2;
    file.descriptor = descriptor;
    file.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return file;
}

TEST(TgaImage, BottomFirstRowsArriveTopFirst) {
    TgaImage image;
    ASSERT_EQ(load(image, twoByTwo24(0).bytes()), 0);
    // With descriptor 0, the first stored row, 1 to 6, is the bottom one and comes out last.
    EXPECT_EQ(bgrOf(image), (Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(load(image, twoByTwo24(32).bytes()), 0);
    EXPECT_EQ(bgrOf(image), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(TgaImage, ColorMapFollowsTheHeaderAndIsReadInPlace) {
    TgaTestFile file;
    file.mapType = 1;
    file.imageType = 1;
    file.mapLength = 256;
    file.mapBits = 24;
    file.depth = 8;
    file.width = 2;
    file.height = 1;
    file.descriptor = 32;
    // Entry i holds blue i, green 7 and red 255 - i.
    for (int i = 0; i < 256; ++i) {
        file.map.insert(file.map.end(),
                        {static_cast<unsigned char>(i), 7, static_cast<unsigned char>(255 - i)});
    }
    file.pixels = {3, 200};
    Bytes bytes = file.bytes();
    unsigned char* data = mallocCopy(bytes);
    TgaImage image;
    ASSERT_EQ(image.loadMemory(data, static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(image.fileData, data);  // the plain layout is not copied
    // With no ID field, the 768-byte map starts right after the 18-byte header.
    EXPECT_EQ(image.palette(), data + 18);
    EXPECT_EQ(0, std::memcmp(image.palette(), bytes.data() + 18, 768));
    // Index 3 gives blue 3, green 7 and red 252; index 200 gives red 55.
    EXPECT_EQ(bgrOf(image), (Bytes{3, 7, 252, 200, 7, 55}));
    // The palette is the picture's own: a changed entry recolours it.
    image.palette()[3 * 3] = 99;
    EXPECT_EQ(bgrOf(image), (Bytes{99, 7, 252, 200, 7, 55}));
}

TEST(TgaImage, WithoutColorMapIndicesAreGreyLevels) {
    TgaTestFile file;
    file.imageType = 3;
    file.depth = 8;
    file.width = 3;
    file.height = 1;
    file.descriptor = 32;
    file.pixels = {0, 77, 255};
    TgaImage image;
    ASSERT_EQ(load(image, file.bytes()), 0);
    // rgbOf repeats each index as a grey level, and channelOf returns the index itself.
    EXPECT_EQ(image.palette(), grayPalette);
    EXPECT_EQ(rgbOf(image), (Bytes{0, 0, 0, 77, 77, 77, 255, 255, 255}));
    EXPECT_EQ(channelOf(image), (Bytes{0, 77, 255}));
}

TEST(TgaImage, CopyChannelIntoTakesAlphaBlueOrIndexByDepth) {
    struct Case {
        unsigned char depth;
        Bytes pixels;
        Bytes channel;
    };
    // channelOf gives the fourth byte of a 32-bit pixel, the first byte (blue) of a 24-bit one,
    // the blue of a 16-bit one widened to 8 bits (31 to 248, 3 to 24) and the index of an 8-bit
    // one.
    const Case cases[] = {
        {32, {10, 20, 30, 40, 11, 21, 31, 41}, {40, 41}},
        {24, {10, 20, 30, 11, 21, 31}, {10, 11}},
        {16, {0x1F, 0x7C, 0x03, 0x00}, {248, 24}},  // blue 31 under red 31, blue 3
        {8, {5, 250}, {5, 250}},
    };
    for (const Case& c : cases) {
        TgaTestFile file;
        // Type 3 for 8-bit grey, type 2 for true colour.
        file.imageType = c.depth == 8 ? 3 : 2;
        file.depth = c.depth;
        file.width = 2;
        file.height = 1;
        file.pixels = c.pixels;
        TgaImage image;
        ASSERT_EQ(load(image, file.bytes()), 0);
        EXPECT_EQ(channelOf(image), c.channel) << int(c.depth);
    }
}

TEST(TgaImage, CopyRowsPutsTheTopRowFirstAndKeepsThePadding) {
    TgaTestFile file;
    file.imageType = 3;
    file.depth = 8;
    file.width = 3;
    file.height = 2;
    file.pixels = {1, 2, 3, 4, 5, 6};
    TgaImage image;
    ASSERT_EQ(load(image, file.bytes()), 0);
    Bytes rows(8, 0xEE);
    // Destination rows lie 4 bytes apart for 3 pixels, and the fourth byte of each row is not
    // written. The stored bottom row 1, 2, 3 comes out second.
    EXPECT_EQ(image.copyRows(rows.data(), 0, 4), 0);
    EXPECT_EQ(rows, (Bytes{4, 5, 6, 0xEE, 1, 2, 3, 0xEE}));
}

TEST(TgaImage, ReduceDepthDithersTrueColourInPlace) {
    TgaTestFile file = twoByTwo24(32);
    file.width = 4;
    file.height = 1;
    // Four pixels of 100 with 5 bits kept alternate as ditherReduce's serpentine gives them:
    // visited from the right as 104, 96, 104, 96.
    file.pixels.assign(12, 100);
    TgaImage image;
    ASSERT_EQ(load(image, file.bytes()), 0);
    image.reduceDepth(5, 5, 5);
    EXPECT_EQ(bgrOf(image), (Bytes{96, 96, 96, 104, 104, 104, 96, 96, 96, 104, 104, 104}));

    file.depth = 32;
    file.width = 1;
    file.pixels = {10, 20, 30, 0xAA};
    ASSERT_EQ(load(image, file.bytes()), 0);
    image.reduceDepth(5, 8, 8);
    // Blue 10 becomes 8, green and red stay, and the fourth byte is cleared. With no ID field or
    // map, the pixel starts at byte 18.
    EXPECT_EQ(0, std::memcmp(image.fileData + 18, "\x08\x14\x1e\x00", 4));

    file.depth = 8;
    file.imageType = 3;
    file.pixels = {101};
    ASSERT_EQ(load(image, file.bytes()), 0);
    // An 8-bit picture comes through reduceDepth unchanged.
    image.reduceDepth(1, 1, 1);
    EXPECT_EQ(image.fileData[18], 101);
}

// A colour map that starts at index 2, holds 3 entries of 15 bits, and an ID field: decoded
// at load into a 256-entry map of three-byte entries.
TEST(TgaImage, ShortColorMapWithFirstIndexIsDecodedOnce) {
    TgaTestFile file;
    file.mapType = 1;
    file.imageType = 1;
    file.mapFirst = 2;
    file.mapLength = 3;
    file.mapBits = 15;
    file.depth = 8;
    file.width = 4;
    file.height = 1;
    file.descriptor = 32;
    file.id = {'h', 'i'};
    file.map = {0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C};  // blue, green, red
    // Indices 2, 3 and 4 name the three entries, pure blue, green and red at 31. Index 0 has no
    // entry in the file and reads as black.
    file.pixels = {2, 3, 4, 0};
    Bytes bytes = file.bytes();
    unsigned char* data = mallocCopy(bytes);
    TgaImage image;
    ASSERT_EQ(image.loadMemory(data, static_cast<int>(bytes.size())), 0);
    EXPECT_NE(image.fileData, nullptr);
    // The ID field is dropped, the map length in bytes 5 and 6 becomes 256, low byte first, and
    // byte 7 gives 24-bit entries.
    EXPECT_EQ(image.header[0], 0);  // no ID field any more
    EXPECT_EQ(image.header[5], 0);  // 256 entries
    EXPECT_EQ(image.header[6], 1);
    EXPECT_EQ(image.header[7], 24);
    // Each 5-bit 31 widens to 248.
    EXPECT_EQ(rgbOf(image), (Bytes{0, 0, 248, 0, 248, 0, 248, 0, 0, 0, 0, 0}));
}

TEST(TgaImage, RightToLeftRowsAreMirroredAtLoad) {
    TgaTestFile file = twoByTwo24(0x30);
    TgaImage image;
    ASSERT_EQ(load(image, file.bytes()), 0);
    EXPECT_EQ(bgrOf(image), (Bytes{4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9}));
    // The right-to-left bit 0x10 is cleared and only the top-first bit 0x20 remains.
    EXPECT_EQ(image.descriptor, 0x20);
}

TEST(TgaImage, FifteenBitAndGreyAlphaBecomeReadableDepths) {
    TgaTestFile fifteen;
    fifteen.depth = 15;
    fifteen.width = 1;
    fifteen.height = 1;
    fifteen.pixels = {0x1F, 0x7C};
    TgaImage image;
    ASSERT_EQ(load(image, fifteen.bytes()), 0);
    // 0x7C1F holds red 31 and blue 31 as 5-5-5 and loads as 16 bits a pixel.
    EXPECT_EQ(image.bitsPerPixel, 16);
    EXPECT_EQ(rgbOf(image), (Bytes{248, 0, 248}));

    TgaTestFile greyAlpha;
    greyAlpha.imageType = 11;
    greyAlpha.depth = 16;
    greyAlpha.width = 3;
    greyAlpha.height = 1;
    greyAlpha.descriptor = 0x28;
    greyAlpha.pixels = {0x82, 90, 200, 0x00, 7, 8};  // run of 3: grey 90, alpha 200
    ASSERT_EQ(load(image, greyAlpha.bytes()), 0);
    // Type 11 holds run-length grey. Grey with alpha loads as 32-bit pixels, with the grey in all
    // three colour bytes and the alpha given by channelOf.
    EXPECT_EQ(image.bitsPerPixel, 32);
    EXPECT_EQ(rgbOf(image), Bytes(9, 90));
    EXPECT_EQ(channelOf(image), Bytes(3, 200));
}

TEST(TgaImage, RunLengthPacketsMayCrossRows) {
    TgaTestFile file;
    file.imageType = 10;
    file.width = 2;
    file.height = 2;
    file.descriptor = 32;
    file.pixels = {0x82, 1, 2, 3, 0x00, 4, 5, 6};  // a run of 3, then one raw pixel
    TgaImage image;
    ASSERT_EQ(load(image, file.bytes()), 0);
    // The run fills row 0 and the first pixel of row 1.
    EXPECT_EQ(bgrOf(image), (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6}));
}

// Each buffer is handed over exactly as large as it is: the sanitizers see any read past it,
// and any buffer the image forgets to free.
TEST(TgaImage, BuffersItCannotReadGiveAnEmptyPicture) {
    struct Case {
        std::string what;
        Bytes bytes;
        TgaFailure reason;
    };
    TgaTestFile valid = twoByTwo24(0);
    Bytes full = valid.bytes();
    // A header needs 18 bytes: the first case has 17, and the second lacks the last pixel byte.
    std::vector<Case> cases = {
        {"header cut", Bytes(full.begin(), full.begin() + 17), TgaFailure::HeaderCut},
        {"pixels cut", Bytes(full.begin(), full.end() - 1), TgaFailure::PixelsCut},
    };
    // Each variant starts from the valid picture, applies one change and expects its own reason.
    auto variant = [&](const std::string& what, TgaFailure reason, auto change) {
        TgaTestFile file = valid;
        change(file);
        cases.push_back({what, file.bytes(), reason});
    };
    variant("width 0", TgaFailure::EmptyPicture, [](TgaTestFile& f) { f.width = 0; });
    variant("height 0", TgaFailure::EmptyPicture, [](TgaTestFile& f) { f.height = 0; });
    // Announces 256 entries of 24 bits, but the file carries none of them.
    variant("colour map past the end", TgaFailure::MapCut, [](TgaTestFile& f) {
        f.mapType = 1;
        f.mapLength = 256;
        f.mapBits = 24;
    });
    variant("map entries of 8 bits", TgaFailure::MapEntriesUnusable, [](TgaTestFile& f) {
        f.imageType = 1;
        f.depth = 8;
        f.mapType = 1;
        f.mapLength = 2;
        f.mapBits = 8;
        f.map = {1, 2};
        f.pixels = {0, 1, 0, 1};
    });
    variant("run-length data cut", TgaFailure::RunLengthCut, [](TgaTestFile& f) {
        f.imageType = 10;
        f.pixels = {0x81, 1, 2, 3, 0x01, 4, 5, 6};
    });
    variant("run-length pixels of 12 bits", TgaFailure::RunLengthDepth, [](TgaTestFile& f) {
        f.imageType = 10;
        f.depth = 12;
    });
    // 65535 x 65535 is refused for its size. 65535 x 1 is within the limit and fails only because
    // its pixel bytes are missing.
    variant("65535 x 65535 claimed", TgaFailure::TooManyPixels,
            [](TgaTestFile& f) { f.width = f.height = 0xFFFF; });
    variant("65535 x 1 claimed", TgaFailure::PixelsCut,
            [](TgaTestFile& f) { f.width = 0xFFFF, f.height = 1; });

    TgaImage image;
    for (const Case& c : cases) {
        unsigned char* readable = nullptr;
        // toReadableTga works on its own copy, so load still gets the untouched bytes.
        Bytes copy = c.bytes;
        EXPECT_EQ(toReadableTga(copy.data(), copy.size(), &readable), c.reason) << c.what;
        EXPECT_EQ(readable, nullptr) << c.what;

        // A valid picture is loaded first, so the failing load has to clear it.
        ASSERT_EQ(load(image, twoByTwo24(0).bytes()), 0);
        EXPECT_EQ(load(image, c.bytes), 1) << c.what;
        EXPECT_EQ(image.width, 0) << c.what;
        EXPECT_EQ(image.height, 0) << c.what;
        EXPECT_EQ(image.fileData, nullptr) << c.what;
        Bytes untouched(12, 0x33);
        Bytes copied = untouched;
        // With no picture, copyRgbInto returns 0 and leaves the 0x33 bytes.
        EXPECT_EQ(image.copyRgbInto(copied.data(), 0, 3, 6, 8, 8, 8, 0, 16, 8, 0, 0, 2, 2), 0);
        EXPECT_EQ(copied, untouched) << c.what;
    }
    // A null buffer of size 0 is refused too.
    EXPECT_EQ(image.loadMemory(nullptr, 0), 1);
}

// The image type byte does not decide how plain pixels are read: the depth does.
TEST(TgaImage, UncompressedPixelsAreReadAsTheDepthSays) {
    struct Case {
        const char* what;
        unsigned char imageType;
        unsigned char depth;
    };
    const Case cases[] = {
        {"no image data", 0, 24},     {"compressed type 32", 32, 24}, {"grey of 24 bits", 3, 24},
        {"mapped of 24 bits", 1, 24}, {"true colour", 2, 24},
    };
    for (const Case& c : cases) {
        TgaTestFile file = twoByTwo24(0);
        file.imageType = c.imageType;
        file.depth = c.depth;
        TgaImage image;
        ASSERT_EQ(load(image, file.bytes()), 0) << c.what;
        EXPECT_EQ(image.bitsPerPixel, 24) << c.what;
        // Bottom-first rows, as for twoByTwo24(0), whatever the type byte says.
        EXPECT_EQ(bgrOf(image), (Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6})) << c.what;
    }

    TgaTestFile indices16 = twoByTwo24(32);  // 16-bit pixels under the colour-mapped type
    indices16.imageType = 1;
    indices16.depth = 16;
    indices16.width = 1;
    indices16.height = 1;
    indices16.pixels = {0x1F, 0x7C};
    TgaImage image;
    ASSERT_EQ(load(image, indices16.bytes()), 0);
    // Read as 5-5-5, 0x7C1F gives red and blue 31.
    EXPECT_EQ(rgbOf(image), (Bytes{248, 0, 248}));

    // A depth no operation reads loads with its bytes; the copies leave the destination alone.
    TgaTestFile twelve = twoByTwo24(0);
    twelve.depth = 12;
    // 2 x 2 pixels of 12 bits fill 6 bytes.
    twelve.pixels.resize(6);
    ASSERT_EQ(load(image, twelve.bytes()), 0);
    EXPECT_EQ(image.bitsPerPixel, 12);
    Bytes untouched(12, 0x33);
    Bytes copied = untouched;
    EXPECT_EQ(image.copyRgbInto(copied.data(), 0, 3, 6, 8, 8, 8, 0, 16, 8, 0, 0, 2, 2), 0);
    EXPECT_EQ(copied, untouched);
    twelve.pixels.resize(3);  // copyRows reads a byte a pixel whatever the depth
    // 3 bytes for 4 pixels are refused.
    EXPECT_EQ(load(image, twelve.bytes()), 1);
}

TEST(TgaImage, PicturesOverThePixelLimitAreRefused) {
    TgaTestFile run = twoByTwo24(0);
    run.imageType = 10;
    // 0x83 is one run of 4 pixels.
    run.pixels = {0x83, 1, 2, 3};
    for (const Bytes& file : {twoByTwo24(0).bytes(), run.bytes()}) {
        TgaImage image;
        {
            // A limit of 4 pixels admits the 2 x 2 picture in both storage forms. The inner scope
            // ends that limit before the next one is set.
            ScopedPixelLimit limit(4);
            EXPECT_EQ(load(image, file), 0);
        }
        ScopedPixelLimit limit(3);
        unsigned char* readable = nullptr;
        Bytes copy = file;
        EXPECT_EQ(toReadableTga(copy.data(), copy.size(), &readable), TgaFailure::TooManyPixels);
        EXPECT_EQ(load(image, file), 1);
        EXPECT_EQ(image.width, 0);
    }
}

// With the pixel limit lifted, 42 MB of run-length packets declare 16,385 x 65,535 pixels of 4
// bytes: 4 GiB and 196,622 bytes decoded, which a 32-bit size_t would take for 196,622.
TEST(TgaImage, PicturesPastA32BitAddressSpaceAreRefused) {
    if (SIZE_MAX > UINT32_MAX) GTEST_SKIP() << "a 64-bit address space holds this picture";
    // Lifting the pixel limit leaves only the size in bytes to stop the load.
    ScopedPixelLimit limit(UINT64_MAX);
    TgaTestFile file;
    file.imageType = 10;
    file.width = 16385;
    file.height = 65535;
    file.depth = 32;
    constexpr unsigned char kRunOf128[5] = {0xFF, 1, 2, 3, 4};
    // Runs of 128 pixels, rounded up: 8,388,992 packets of 5 bytes, 41,944,960 bytes in all.
    std::uint64_t packets = (std::uint64_t{16385} * 65535 + 127) / 128;
    file.pixels.reserve(packets * sizeof kRunOf128);
    for (std::uint64_t i = 0; i < packets; ++i) {
        file.pixels.insert(file.pixels.end(), std::begin(kRunOf128), std::end(kRunOf128));
    }
    Bytes bytes = file.bytes();
    unsigned char* readable = nullptr;
    EXPECT_EQ(toReadableTga(bytes.data(), bytes.size(), &readable), TgaFailure::NoMemory);
    EXPECT_EQ(readable, nullptr);
}

// A failed load leaves nothing of the picture before: a later save writes a new image's header.
TEST(TgaImage, FailedLoadForgetsThePreviousHeader) {
    TgaImage image;
    ASSERT_EQ(image.loadFile(ceForm(testDataPath("tga/tga8cm_bl_raw.tga")).c_str()), 0);
    ASSERT_EQ(image.header[1], 1);
    // Five zero bytes are too short for a header and are refused.
    EXPECT_EQ(load(image, Bytes(5, 0)), 1);
    const unsigned char newHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The header falls back to that of a new image: no ID or map, type 2 at byte 2, and descriptor
    // 8.
    EXPECT_EQ(0, std::memcmp(image.header, newHeader, 12));
    EXPECT_EQ(image.descriptor, 8);
}

TEST(TgaImage, EveryTruncationStaysInsideTheBuffer) {
    const char* files[] = {"tga/tga24_bl_rle.tga",  "tga/tga8cm192_bl_raw.tga",
                           "tga/tga8cm_bl_rle.tga", "tga/tga24_idfield_bl_raw.tga",
                           "tga/tga16_bl_rle.tga",  "tga/tga24_crossrows_bl_rle.tga",
                           "tga/tga24_tr_raw.tga",  "tga/tga8cm16e_bl_raw.tga",
                           "tga/tga32_bl_rle.tga",  "tga/peer/200x32_la_tl_rle.tga"};
    for (const char* name : files) {
        Bytes whole = readBytes(testDataPath(name));
        TgaImage complete;
        ASSERT_EQ(load(complete, whole), 0) << name;
        Bytes expected = rgbOf(complete);
        // Every prefix from 0 bytes up to one byte short of the whole file.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            TgaImage image;
            Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            int result = load(image, cut);
            // Only a cut into trailing bytes that are not pixels can still load.
            if (result == 0) {
                ASSERT_EQ(rgbOf(image), expected) << name << " cut at " << size;
            }
        }
    }
}

class TgaSave : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test writes its own file, named after the test.
        name = std::string("tga_save_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tga";
        hostPath = executableFolder() + "/" + name;
        // Removes any file left from an earlier run, so written() sees only this test's output.
        std::remove(hostPath.c_str());
    }
    void TearDown() override { std::remove(hostPath.c_str()); }

    bool written() const { return access(hostPath.c_str(), F_OK) == 0; }

    std::string name;
    std::string hostPath;
};

TEST_F(TgaSave, NegativeHeightWritesTheExactBytesAndMarksTopFirst) {
    Bytes pixels(18);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i + 1);
    TgaImage image;
    ASSERT_EQ(image.saveTga(name.c_str(), pixels.data(), 24, 3, -2), 0);
    // No ID, no map and type 2, then width 3 and height 2 low byte first at bytes 12 and 14, 24
    // bits, and descriptor 32 for top-first; the 18 pixel bytes follow unchanged.
    Bytes expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 32};
    expected.insert(expected.end(), pixels.begin(), pixels.end());
    EXPECT_EQ(readBytes(hostPath), expected);

    // The top-first mark stays with the image.
    ASSERT_EQ(image.saveTga(name.c_str(), pixels.data(), 24, 3, 2), 0);
    EXPECT_EQ(readBytes(hostPath)[17], 32);

    TgaImage fresh;
    ASSERT_EQ(fresh.saveTga(name.c_str(), pixels.data(), 24, 3, 2), 0);
    // A new image writes descriptor 8 for a positive height.
    EXPECT_EQ(readBytes(hostPath)[17], 8);
}

TEST_F(TgaSave, PixelBytesFollowTheDepth) {
    struct Case {
        int bits;
        int width;
        int height;
        std::size_t pixelBytes;
    };
    // Pixel bytes are bits times width times height over 8: 16 x 9 / 8 = 18, and 4 x 9 = 36 bits
    // give 4 bytes. A zero width, height or depth gives none.
    const Case cases[] = {{16, 3, 3, 18}, {4, 3, 3, 4},  {32, 2, 1, 8},
                          {24, 0, 5, 0},  {24, 5, 0, 0}, {0, 9, 9, 0}};
    Bytes pixels(64, 0xAB);
    for (const Case& c : cases) {
        TgaImage image;
        ASSERT_EQ(image.saveTga(name.c_str(), pixels.data(), c.bits, c.width, c.height), 0);
        EXPECT_EQ(readBytes(hostPath).size(), 18 + c.pixelBytes) << c.bits << " " << c.width;
    }
}

// The loaded picture's colour map follows the header that announces it, so the file reads
// back as the same picture; with the picture released the header announces no map.
TEST_F(TgaSave, LoadedColourMappedImageWritesItsHeaderAndMap) {
    TgaImage image;
    ASSERT_EQ(image.loadFile(ceForm(testDataPath("tga/tga8cm_bl_raw.tga")).c_str()), 0);
    unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
    // The saved 3 x 2 picture carries the loaded image's first 12 header bytes and its 768-byte
    // map ahead of the pixels.
    ASSERT_EQ(image.saveTga(name.c_str(), pixels, 8, 3, 2), 0);
    Bytes written = readBytes(hostPath);
    ASSERT_EQ(written.size(), 18u + 768u + 6u);
    EXPECT_EQ(0, std::memcmp(written.data(), image.header, 12));
    EXPECT_EQ(written[1], 1);
    EXPECT_EQ(0, std::memcmp(written.data() + 18, image.palette(), 768));
    EXPECT_EQ(image.width, 37);  // the image itself is not changed

    TgaImage reloaded;
    ASSERT_EQ(reloaded.loadFile(name.c_str()), 0);
    EXPECT_EQ(reloaded.width, 3);
    EXPECT_EQ(0, std::memcmp(reloaded.palette(), image.palette(), 768));
    // The pixels follow the 18-byte header and the 768-byte map.
    EXPECT_EQ(0, std::memcmp(reloaded.fileData + 18 + 768, pixels, 6));

    // After freePixels, the image has no map to write.
    image.freePixels();
    ASSERT_EQ(image.saveTga(name.c_str(), pixels, 8, 3, 2), 0);
    written = readBytes(hostPath);
    ASSERT_EQ(written.size(), 24u);
    EXPECT_EQ(written[1], 0);
    // Bytes 3 to 7, the map fields, are all zero.
    EXPECT_EQ(Bytes(written.begin() + 3, written.begin() + 8), Bytes(5, 0));
    ASSERT_EQ(reloaded.loadFile(name.c_str()), 0);
    EXPECT_EQ(reloaded.palette(), grayPalette);
}

TEST_F(TgaSave, FailuresAreReportedAndWriteNothing) {
    Bytes pixels(64);
    TgaImage image;
    // A negative width, width 65536, height -65536, depth 256 and null pixels are each refused
    // before anything is written.
    EXPECT_EQ(image.saveTga(name.c_str(), pixels.data(), 24, -1, 1), 1);
    EXPECT_EQ(image.saveTga(name.c_str(), pixels.data(), 24, 65536, 1), 1);
    EXPECT_EQ(image.saveTga(name.c_str(), pixels.data(), 24, 1, -65536), 1);
    EXPECT_EQ(image.saveTga(name.c_str(), pixels.data(), 256, 1, 1), 1);
    EXPECT_EQ(image.saveTga(name.c_str(), nullptr, 24, 1, 1), 1);
    EXPECT_FALSE(written());
    EXPECT_EQ(image.descriptor, 8);  // a refused negative height marks nothing

    EXPECT_EQ(image.saveTga("no_such_folder/x.tga", pixels.data(), 24, 2, 2), 1);
    // /dev/full opens for writing but every write to it fails, so the save must report 1.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(image.saveTga("\\dev\\full", pixels.data(), 24, 2, 2), 1);
    }
}

TEST_F(TgaSave, LargestPictureSizeIsAccepted) {
    Bytes pixels(0xFFFF);
    TgaImage image;
    // 0xFFFF by -1 is the largest width, one row stored top-first.
    ASSERT_EQ(image.saveTga(name.c_str(), pixels.data(), 8, 0xFFFF, -1), 0);
    Bytes written = readBytes(hostPath);
    EXPECT_EQ(written.size(), 18u + 0xFFFF);
    EXPECT_EQ(written[12], 0xFF);
    EXPECT_EQ(written[13], 0xFF);
}

}  // namespace
