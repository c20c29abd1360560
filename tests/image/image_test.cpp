/*
 * Tests the Image base class and its TGA and JPEG subclasses: which class createImageForFile makes
 * from a name, the base class's failing defaults, the values constructors set, and load and free
 * behaviour common to both concrete classes. kindMadeFor turns the factory's result into a Made
 * value, and a typed suite runs the shared checks on each concrete class, each with a 37 x 23
 * picture.
 */
#include "support/image/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/image/jpeg_image.h"
#include "support/image/tga_image.h"
#include "tests/image/image_test_support.h"

namespace {

enum class Made { Tga, Jpeg, Nothing };

// The unique_ptr deletes whatever the factory makes; a result that is neither subclass must be
// null, so any other type fails the test.
Made kindMadeFor(const char* name) {
    std::unique_ptr<Image> image(createImageForFile(name));
    if (dynamic_cast<TgaImage*>(image.get()) != nullptr) return Made::Tga;
    if (dynamic_cast<JpegImage*>(image.get()) != nullptr) return Made::Jpeg;
    EXPECT_EQ(image, nullptr);
    return Made::Nothing;
}

TEST(CreateImageForFile, ChoosesTheClassFromTheName) {
    struct Case {
        std::string name;
        Made made;
    };
    // Matching ignores case and is not tied to the end of the name: ".tga" anywhere wins over
    // ".jpg" ("photo.tga.jpg", "my.tgaframes"), ".jpg" inside a folder name counts, and ".jpeg" is
    // not taken.
    const Case cases[] = {
        {"PHOTO.TGA", Made::Tga},
        {"photo.Tga", Made::Tga},
        {"photo.tga", Made::Tga},
        {"photo.JPG", Made::Jpeg},
        {"photo.tga.jpg", Made::Tga},
        {"pictures.jpg\\readme.txt", Made::Jpeg},
        {"\\games\\my.tgaframes\\x", Made::Tga},
        {"photo.jpeg", Made::Nothing},
        {"photo.png", Made::Nothing},
        {"photo", Made::Nothing},
        {"", Made::Nothing},
        {".tg", Made::Nothing},
        {std::string(3000, 'a') + ".TGA", Made::Tga},
    };
    // The message is cut to 40 characters so the 3000-character case stays readable.
    for (const Case& c : cases) {
        EXPECT_EQ(kindMadeFor(c.name.c_str()), c.made) << c.name.substr(0, 40);
    }
    EXPECT_EQ(kindMadeFor(nullptr), Made::Nothing);
}

TEST(CreateImageForFile, LeavesTheCallersTextAlone) {
    // A writable array, so any change the factory made to the name in place would be seen.
    char name[] = "PHOTO.TGA";
    delete createImageForFile(name);
    EXPECT_STREQ(name, "PHOTO.TGA");
}

// Every operation of the base class returns -1, reduceDepth leaves the buffer alone, and all
// fields start at zero.
TEST(Image, BaseClassSupportsNothing) {
    Image image;
    unsigned char pixel[4] = {1, 2, 3, 4};
    unsigned char data[1] = {0};
    EXPECT_EQ(image.loadFile("x.tga"), -1);
    EXPECT_EQ(image.loadMemory(data, 1), -1);
    EXPECT_EQ(image.saveTga("x.tga", pixel, 8, 1, 1), -1);
    EXPECT_EQ(image.freePixels(), -1);
    EXPECT_EQ(image.spareOperation(), -1);
    EXPECT_EQ(image.copyChannelInto(pixel, 0, 1, 1, 8, 0, 1, 1), -1);
    EXPECT_EQ(image.copyRgbInto(pixel, 0, 3, 3, 8, 8, 8, 0, 16, 8, 0, 0, 1, 1), -1);
    image.reduceDepth(5, 6, 5);
    EXPECT_EQ(pixel[0], 1);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.bitsPerPixel, 0);
    EXPECT_EQ(image.imageFlag, 0);
    EXPECT_EQ(image.reserved, 0);
}

TEST(Image, UnsupportedSlotsOfTheConcreteClasses) {
    JpegImage jpeg;
    TgaImage tga;
    unsigned char pixel[3] = {};
    EXPECT_EQ(jpeg.saveTga("never_written.tga", pixel, 24, 1, 1), -1);
    EXPECT_EQ(jpeg.spareOperation(), -1);
    EXPECT_EQ(tga.spareOperation(), -1);
}

TEST(Image, ConstructedValues) {
    // Both ends of the shared table are spoiled first; the loop below passes only if constructing
    // a TgaImage fills it in again, with entry 0 back at 0 and byte 767 at 255.
    grayPalette[0] = 9;
    grayPalette[767] = 9;
    TgaImage tga;
    // All zero except byte 2, which is 2.
    const unsigned char emptyHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(tga.header, emptyHeader, sizeof emptyHeader));
    EXPECT_EQ(tga.descriptor, 8);
    EXPECT_EQ(tga.imageFlag, 1);
    EXPECT_EQ(tga.reserved, 0);
    EXPECT_EQ(tga.fileData, nullptr);
    // palette() gives the shared table itself, compared by address.
    EXPECT_EQ(tga.palette(), grayPalette);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(grayPalette[3 * i], i);
        ASSERT_EQ(grayPalette[3 * i + 1], i);
        ASSERT_EQ(grayPalette[3 * i + 2], i);
    }
    JpegImage jpeg;
    EXPECT_EQ(jpeg.imageFlag, 1);
    EXPECT_EQ(jpeg.pixels, nullptr);
    EXPECT_EQ(jpeg.width, 0);
}

// Every concrete class: freeing twice is harmless, a missing file leaves the picture loaded.
template <typename T>
class ConcreteImage : public ::testing::Test {};
using ConcreteImages = ::testing::Types<TgaImage, JpegImage>;
TYPED_TEST_SUITE(ConcreteImage, ConcreteImages, );

// Overloads pick a 24-bit, 37 x 23 picture by the image's static type.
std::string pictureFor(const TgaImage&) {
    return testDataPath("tga/tga24_bl_raw.tga");
}
std::string pictureFor(const JpegImage&) {
    return testDataPath("jpeg/jpeg_rgb420_q85.jpg");
}

TYPED_TEST(ConcreteImage, FreePixelsTwiceKeepsTheDimensions) {
    TypeParam image;
    // Freeing before any load also returns 0.
    EXPECT_EQ(image.freePixels(), 0);
    ASSERT_EQ(image.loadFile(ceForm(pictureFor(image)).c_str()), 0);
    EXPECT_EQ(image.freePixels(), 0);
    EXPECT_EQ(image.freePixels(), 0);
    EXPECT_EQ(image.width, 37);
    EXPECT_EQ(image.height, 23);
    EXPECT_EQ(image.bitsPerPixel, 24);
    // After freeing, copyRgbInto still returns 0 but writes nothing, so the 0x5A bytes stay.
    Bytes untouched(image.width * image.height * 3, 0x5A);
    Bytes copied = untouched;
    EXPECT_EQ(image.copyRgbInto(copied.data(), 0, 3, image.width * 3, 8, 8, 8, 0, 16, 8, 0, 0,
                                image.width, image.height),
              0);
    EXPECT_EQ(copied, untouched);
}

TYPED_TEST(ConcreteImage, MissingFileLeavesTheLoadedPictureInPlace) {
    TypeParam image;
    ASSERT_EQ(image.loadFile(ceForm(pictureFor(image)).c_str()), 0);
    Bytes before = rgbOf(image);
    // A missing file and an empty damaged TGA each return 1 and leave the size and pixels as they
    // were.
    EXPECT_EQ(image.loadFile(ceForm(testDataPath("no_such_file.tga")).c_str()), 1);
    EXPECT_EQ(image.loadFile(ceForm(testDataPath("damaged/tga_empty.tga")).c_str()), 1);
    EXPECT_EQ(image.width, 37);
    EXPECT_EQ(rgbOf(image), before);
}

TYPED_TEST(ConcreteImage, SecondLoadReplacesTheFirst) {
    TypeParam image;
    ASSERT_EQ(image.loadFile(ceForm(pictureFor(image)).c_str()), 0);
    // Both second pictures are narrower than 37, so a width below 37 shows the dimensions were
    // replaced.
    std::string second = std::is_same_v<TypeParam, TgaImage> ? "tga/tga24_runcross_tl_rle.tga"
                                                             : "jpeg/jpeg_2x1_q90.jpg";
    ASSERT_EQ(image.loadFile(ceForm(testDataPath(second)).c_str()), 0);
    EXPECT_LT(image.width, 37);
}

}  // namespace
