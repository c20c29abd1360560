// Every picture of the test data against its reference decode, and every damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/image/jpeg_decode.h"
#include "support/image/jpeg_image.h"
#include "support/image/tga_decode.h"
#include "support/image/tga_image.h"
#include "tests/image/image_test_support.h"
#include "tests/image/libjpeg_reference.h"
#include "tests/support/jpeg_writer.h"

namespace {

using pocketlaunch::detail::decodeJpeg;
using pocketlaunch::detail::JpegFailure;
using pocketlaunch::detail::TgaFailure;
using pocketlaunch::detail::toReadableTga;

// 5-bit channels widen by appending zero bits, the references by scaling to 255: the two agree
// once the reference's low three bits are cleared.
enum class Match { Exact, FiveBitChannels };

// Names one picture file and the reference files it must match: alpha names the reference for
// channelOf, and match says how colour samples compare.
struct Reference {
    const char* file;
    const char* colors;  // .ppm, or .pgm for grey pictures
    const char* alpha;   // .alpha.pgm, or nullptr
    Match match = Match::Exact;
};

// Names a failing case by its picture file in the test output.
void PrintTo(const Reference& reference, std::ostream* out) {
    *out << reference.file;
}

// Builds the expected rgbOf bytes. Each grey sample (depth 1) is repeated three times, and colour
// samples are taken as they are. With FiveBitChannels each sample keeps only its top five bits, as
// in 255 & 0xF8 = 248.
Bytes expectedRgb(const Pnm& reference, Match match) {
    Bytes rgb;
    for (unsigned char sample : reference.samples) {
        unsigned char value = match == Match::FiveBitChannels ? sample & 0xF8 : sample;
        rgb.insert(rgb.end(), reference.depth == 1 ? 3 : 1, value);
    }
    return rgb;
}

class ReferenceDecode : public ::testing::TestWithParam<Reference> {};

TEST_P(ReferenceDecode, MatchesTheReference) {
    const Reference& reference = GetParam();
    // createImageForFile picks the image class from the file name, and the test fails if it
    // returns none.
    std::unique_ptr<Image> image(createImageForFile(reference.file));
    ASSERT_NE(image, nullptr);
    // loadFile returns 0 on success; the path is passed through ceForm first.
    ASSERT_EQ(image->loadFile(ceForm(testDataPath(reference.file)).c_str()), 0);
    Pnm colors = readPnm(testDataPath(reference.colors));
    // Dimensions are compared first, so a size mismatch is reported as such rather than as a long
    // byte difference.
    ASSERT_EQ(image->width, colors.width);
    ASSERT_EQ(image->height, colors.height);
    EXPECT_EQ(rgbOf(*image), expectedRgb(colors, reference.match));
    // A grey picture without alpha also gives its grey levels through channelOf.
    if (reference.alpha == nullptr && colors.depth == 1) {
        EXPECT_EQ(channelOf(*image), colors.samples);
    }
    // A picture with alpha must give the alpha reference through channelOf.
    if (reference.alpha != nullptr) {
        EXPECT_EQ(channelOf(*image), readPnm(testDataPath(reference.alpha)).samples);
    }
}

// Several files that store one picture in different layouts share one colour reference.
const Reference kTgaReferences[] = {
    {"tga/tga24_bl_raw.tga", "tga/tga24_bl_raw.ppm", nullptr},
    {"tga/tga32_bl_raw.tga", "tga/tga32_bl_raw.ppm", "tga/tga32_bl_raw.alpha.pgm"},
    {"tga/tga24_bl_rle.tga", "tga/tga24_bl_rle.ppm", nullptr},
    {"tga/tga32_bl_rle.tga", "tga/tga32_bl_rle.ppm", "tga/tga32_bl_rle.alpha.pgm"},
    {"tga/tga24_tl_raw.tga", "tga/tga24_tl_raw.ppm", nullptr},
    {"tga/tga32_tl_raw.tga", "tga/tga32_tl_raw.ppm", "tga/tga32_tl_raw.alpha.pgm"},
    {"tga/tga24_tl_rle.tga", "tga/tga24_tl_rle.ppm", nullptr},
    {"tga/tga16_bl_raw.tga", "tga/tga16_bl_raw.ppm", nullptr, Match::FiveBitChannels},
    {"tga/tga16_bl_rle.tga", "tga/tga16_bl_rle.ppm", nullptr, Match::FiveBitChannels},
    {"tga/tga15_bl_raw.tga", "tga/tga15_bl_raw.ppm", nullptr, Match::FiveBitChannels},
    {"tga/tga8grey_bl_raw.tga", "tga/tga8grey_bl_raw.pgm", nullptr},
    {"tga/tga8grey_tl_raw.tga", "tga/tga8grey_tl_raw.pgm", nullptr},
    {"tga/tga8cm192_bl_raw.tga", "tga/tga8cm192_bl_raw.ppm", nullptr},
    {"tga/tga8cm16e_bl_raw.tga", "tga/tga8cm16e_bl_raw.ppm", nullptr, Match::FiveBitChannels},
    {"tga/tga8cm_bl_raw.tga", "tga/tga8cm_bl_raw.ppm", nullptr},
    {"tga/tga8cm_bl_rle.tga", "tga/tga8cm_bl_rle.ppm", nullptr},
    {"tga/tga24_idfield_bl_raw.tga", "tga/tga24_idfield_bl_raw.ppm", nullptr},
    {"tga/tga24_footer_bl_raw.tga", "tga/tga24_footer_bl_raw.ppm", nullptr},
    {"tga/tga24_crossrows_bl_rle.tga", "tga/tga24_crossrows_bl_rle.ppm", nullptr},
    {"tga/tga24_runcross_tl_rle.tga", "tga/tga24_runcross_tl_rle.ppm", nullptr},
    {"tga/tga24_tr_raw.tga", "tga/tga24_tr_raw.ppm", nullptr},
    {"tga/peer/1x1_l_bl_raw.tga", "tga/peer/1x1_l.pgm", nullptr},
    {"tga/peer/1x1_l_bl_rle.tga", "tga/peer/1x1_l.pgm", nullptr},
    {"tga/peer/1x1_l_tl_raw.tga", "tga/peer/1x1_l.pgm", nullptr},
    {"tga/peer/1x1_l_tl_rle.tga", "tga/peer/1x1_l.pgm", nullptr},
    {"tga/peer/200x32_l_bl_raw.tga", "tga/peer/200x32_l.pgm", nullptr},
    {"tga/peer/200x32_l_bl_rle.tga", "tga/peer/200x32_l.pgm", nullptr},
    {"tga/peer/200x32_l_tl_raw.tga", "tga/peer/200x32_l.pgm", nullptr},
    {"tga/peer/200x32_l_tl_rle.tga", "tga/peer/200x32_l.pgm", nullptr},
    {"tga/peer/200x32_la_bl_raw.tga", "tga/peer/200x32_la.pgm", "tga/peer/200x32_la.alpha.pgm"},
    {"tga/peer/200x32_la_bl_rle.tga", "tga/peer/200x32_la.pgm", "tga/peer/200x32_la.alpha.pgm"},
    {"tga/peer/200x32_la_tl_raw.tga", "tga/peer/200x32_la.pgm", "tga/peer/200x32_la.alpha.pgm"},
    {"tga/peer/200x32_la_tl_rle.tga", "tga/peer/200x32_la.pgm", "tga/peer/200x32_la.alpha.pgm"},
    {"tga/peer/200x32_p_bl_raw.tga", "tga/peer/200x32_p.ppm", nullptr},
    {"tga/peer/200x32_p_bl_raw_origin.tga", "tga/peer/200x32_p.ppm", nullptr},
    {"tga/peer/200x32_p_bl_rle.tga", "tga/peer/200x32_p.ppm", nullptr},
    {"tga/peer/200x32_p_tl_raw.tga", "tga/peer/200x32_p.ppm", nullptr},
    {"tga/peer/200x32_p_tl_rle.tga", "tga/peer/200x32_p.ppm", nullptr},
    {"tga/peer/200x32_rgb_bl_raw.tga", "tga/peer/200x32_rgb.ppm", nullptr},
    {"tga/peer/200x32_rgb_bl_rle.tga", "tga/peer/200x32_rgb.ppm", nullptr},
    {"tga/peer/200x32_rgb_tl_raw.tga", "tga/peer/200x32_rgb.ppm", nullptr},
    {"tga/peer/200x32_rgb_tl_rle.tga", "tga/peer/200x32_rgb.ppm", nullptr},
    {"tga/peer/200x32_rgba_bl_raw.tga", "tga/peer/200x32_rgba.ppm",
     "tga/peer/200x32_rgba.alpha.pgm"},
    {"tga/peer/200x32_rgba_bl_rle.tga", "tga/peer/200x32_rgba.ppm",
     "tga/peer/200x32_rgba.alpha.pgm"},
    {"tga/peer/200x32_rgba_tl_raw.tga", "tga/peer/200x32_rgba.ppm",
     "tga/peer/200x32_rgba.alpha.pgm"},
    {"tga/peer/200x32_rgba_tl_rle.tga", "tga/peer/200x32_rgba.ppm",
     "tga/peer/200x32_rgba.alpha.pgm"},
    {"tga/peer/cross_scan_line.tga", "tga/peer/cross_scan_line.pgm", nullptr},
    {"tga/peer/p_16.tga", "tga/peer/p_16.ppm", nullptr, Match::FiveBitChannels},
    {"tga/peer/tga_id_field.tga", "tga/peer/tga_id_field.ppm", nullptr},
    {"tga/peer/rgb32rle_top_right.tga", "tga/peer/rgb32rle_top_right.ppm", nullptr},
};

const Reference kJpegReferences[] = {
    {"jpeg/jpeg_rgb420_q85.jpg", "jpeg/jpeg_rgb420_q85.ppm", nullptr},
    {"jpeg/jpeg_rgb444_q85.jpg", "jpeg/jpeg_rgb444_q85.ppm", nullptr},
    {"jpeg/jpeg_rgb420_progressive.jpg", "jpeg/jpeg_rgb420_progressive.ppm", nullptr},
    {"jpeg/jpeg_grey.jpg", "jpeg/jpeg_grey.pgm", nullptr},
    {"jpeg/jpeg_2x1_q90.jpg", "jpeg/jpeg_2x1_q90.ppm", nullptr},
};

// The same test runs over both tables, with the prefixes Tga and Jpeg.
INSTANTIATE_TEST_SUITE_P(Tga, ReferenceDecode, ::testing::ValuesIn(kTgaReferences));
INSTANTIATE_TEST_SUITE_P(Jpeg, ReferenceDecode, ::testing::ValuesIn(kJpegReferences));

// Files the peer project checks by a few known pixels.
TEST(PeerTgaFiles, KnownPixels) {
    // One image object loads three files in turn, and each load replaces the picture before it.
    TgaImage image;
    ASSERT_EQ(image.loadFile(ceForm(testDataPath("tga/peer/rgba16.tga")).c_str()), 0);
    ASSERT_EQ(image.width, 2);
    EXPECT_EQ(rgbOf(image), (Bytes{168, 0, 248, 0, 248, 80}));

    ASSERT_EQ(image.loadFile(ceForm(testDataPath("tga/peer/la.tga")).c_str()), 0);
    ASSERT_EQ(image.bitsPerPixel, 32);
    Bytes alpha = channelOf(image);
    // la.tga loads as 32 bits a pixel, with 559 pixels of alpha 0.
    EXPECT_EQ(std::count(alpha.begin(), alpha.end(), 0), 559);

    ASSERT_EQ(image.loadFile(ceForm(testDataPath("tga/peer/rgb32rle_top_right.tga")).c_str()), 0);
    Bytes rgb = rgbOf(image);
    // Byte offset of the pixel at row 90, column 90 in rgbOf's three-bytes-a-pixel buffer.
    std::size_t at = (90 * std::size_t(image.width) + 90) * 3;
    EXPECT_EQ(Bytes(rgb.begin() + at, rgb.begin() + at + 3), Bytes(3, 0));
}

TEST(CmykJpeg, KeepsItsSamplesAndDeliversItsRealColours) {
    JpegImage image;
    ASSERT_EQ(image.loadFile(ceForm(testDataPath("jpeg/jpeg_cmyk.jpg")).c_str()), 0);
    Pnm samples = readPnm(testDataPath("jpeg/jpeg_cmyk.pam"));
    ASSERT_EQ(samples.depth, 4);
    ASSERT_EQ(image.bitsPerPixel, 32);
    ASSERT_EQ(image.width, samples.width);
    // pixels hold each pixel's four decoded samples unchanged, as in the .pam reference.
    EXPECT_EQ(Bytes(image.pixels, image.pixels + samples.samples.size()), samples.samples);

    Bytes black, rgb;
    // channelOf must give the fourth sample, and rgbOf each of the first three scaled by it: 200
    // and 128 give 200 * 128 / 255 = 100 by integer division.
    for (std::size_t i = 0; i < samples.samples.size(); i += 4) {
        const unsigned char* ink = &samples.samples[i];
        black.push_back(ink[3]);
        for (int c = 0; c < 3; ++c)
            rgb.push_back(static_cast<unsigned char>(ink[c] * ink[3] / 255));
    }
    EXPECT_EQ(channelOf(image), black);
    EXPECT_EQ(rgbOf(image), rgb);

    // Dithering works on the real colours; the picture is a 24-bit one from then on.
    image.reduceDepth(8, 8, 8);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(rgbOf(image), rgb);
}

// One 8 x 8 block of four-component samples, with or without Adobe's marker.
Bytes cmykJpeg(bool adobeMarker) {
    // Quality 100 is set at the writer. The expected colours come from the decoded samples, so
    // lossy rounding cannot break the comparison.
    JpegSettings settings;
    settings.colourSpace = JCS_CMYK;
    settings.quality = 100;
    settings.adobeMarker = adobeMarker;
    // 64 pixels of 4 samples: each of the 8 rows repeats the 32-sample pattern 20, 27, up to 237.
    Bytes samples(8 * 32);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<unsigned char>(20 + 7 * (i % 32));
    }
    return writeJpeg(settings, samples);
}

// Without Adobe's marker the samples are the inks themselves, not 255 minus the inks.
TEST(CmykJpeg, PlainInksAreTakenAsPlain) {
    for (bool adobe : {true, false}) {
        Bytes file = cmykJpeg(adobe);
        JpegImage image;
        ASSERT_EQ(image.loadMemory(file.data(), static_cast<int>(file.size())), 0);
        ASSERT_EQ(image.bitsPerPixel, 32);
        Bytes rgb;
        // With adobeMarker, the expected colour is the product of ink and black over 255. Without
        // it, it is the product of the complements, 255 - ink and 255 - black, over 255.
        for (int i = 0; i < 64; ++i) {
            const unsigned char* ink = image.pixels + 4 * i;
            for (int c = 0; c < 3; ++c) {
                rgb.push_back(static_cast<unsigned char>(
                    adobe ? ink[c] * ink[3] / 255 : (255 - ink[c]) * (255 - ink[3]) / 255));
            }
        }
        EXPECT_EQ(rgbOf(image), rgb) << adobe;
        // reduceDepth with all 8 bits kept must keep those colours after the picture becomes
        // 24-bit.
        image.reduceDepth(8, 8, 8);
        EXPECT_EQ(rgbOf(image), rgb) << adobe;
    }
}

// One damaged file: result is what loadFile must return, and only the reason field for the file's
// own format is read.
struct Damaged {
    const char* file;
    int result;
    TgaFailure tgaReason;    // for .tga files
    JpegFailure jpegReason;  // for .jpg files
};

// Why the internal reader refuses the file, so that a failure for another cause is seen.
void expectReason(const Damaged& damaged) {
    // The format is decided by ".tga" anywhere in the name. When toReadableTga refuses, it must
    // also leave readable null.
    Bytes bytes = readBytes(testDataPath(damaged.file));
    if (std::string(damaged.file).find(".tga") != std::string::npos) {
        unsigned char* readable = nullptr;
        EXPECT_EQ(toReadableTga(bytes.data(), bytes.size(), &readable), damaged.tgaReason);
        EXPECT_EQ(readable, nullptr);
    } else {
        JpegImage image;
        EXPECT_EQ(decodeJpeg(image, bytes.data(), bytes.size()), damaged.jpegReason);
    }
}

void PrintTo(const Damaged& damaged, std::ostream* out) {
    *out << damaged.file;
}

class DamagedFile : public ::testing::TestWithParam<Damaged> {};

// The file is read into a buffer exactly its size, so the sanitizers see any read past it.
TEST_P(DamagedFile, IsHandledWithoutReadingPastTheData) {
    const Damaged& damaged = GetParam();
    expectReason(damaged);
    std::unique_ptr<Image> image(createImageForFile(damaged.file));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->loadFile(ceForm(testDataPath(damaged.file)).c_str()), damaged.result);
    // After a refused load, a TgaImage must report width 0; JpegImage sizes are not checked here.
    if (damaged.result != 0) {
        if (dynamic_cast<TgaImage*>(image.get()) != nullptr) {
            EXPECT_EQ(image->width, 0);
        }
        return;
    }
    // What arrived is shown as libjpeg's own memory source shows it.
    LibjpegDecode reference = decodeWithLibjpeg(readBytes(testDataPath(damaged.file)));
    ASSERT_TRUE(reference.decoded);
    EXPECT_GT(reference.warnings, 0);
    ASSERT_EQ(image->width, reference.width);
    ASSERT_EQ(image->height, reference.height);
    // The cast holds because every entry of kDamaged with result 0 is a .jpg file.
    auto* jpeg = static_cast<JpegImage*>(image.get());
    EXPECT_EQ(Bytes(jpeg->pixels, jpeg->pixels + reference.samples.size()), reference.samples);
}

constexpr TgaFailure kTgaLoads = TgaFailure::None;
constexpr JpegFailure kJpegLoads = JpegFailure::None;

// Two cut JPEG files load with what could be decoded; every other entry must be refused with the
// reason given.
const Damaged kDamaged[] = {
    {"damaged/tga_trunc_header.tga", 1, TgaFailure::HeaderCut, kJpegLoads},
    {"damaged/tga_trunc_pixels.tga", 1, TgaFailure::PixelsCut, kJpegLoads},
    {"damaged/tga_w65535_h1.tga", 1, TgaFailure::PixelsCut, kJpegLoads},
    {"damaged/tga_rle_past_data.tga", 1, TgaFailure::RunLengthCut, kJpegLoads},
    {"damaged/tga_empty.tga", 1, TgaFailure::HeaderCut, kJpegLoads},
    {"tga/peer/cross_scan_line_truncated.tga", 1, TgaFailure::RunLengthCut, kJpegLoads},
    {"damaged/jpeg_trunc50.jpg", 0, kTgaLoads, JpegFailure::None},
    {"damaged/jpeg_prog_trunc_midscan.jpg", 0, kTgaLoads, JpegFailure::None},
    {"damaged/jpeg_prog_trunc50.jpg", 1, kTgaLoads, JpegFailure::Undecodable},
    {"damaged/jpeg_trunc_header.jpg", 1, kTgaLoads, JpegFailure::Undecodable},
    {"damaged/jpeg_soi_garbage.jpg", 1, kTgaLoads, JpegFailure::Undecodable},
    {"damaged/jpeg_holds_tga.jpg", 1, kTgaLoads, JpegFailure::Undecodable},
    {"damaged/jpeg_empty.jpg", 1, kTgaLoads, JpegFailure::Undecodable},
};

INSTANTIATE_TEST_SUITE_P(All, DamagedFile, ::testing::ValuesIn(kDamaged));

}  // namespace
