// Every fast path must give the general walk's bytes: random layouts, sizes, strides, directions
// and pixels from a fixed seed, with exactly sized buffers so that a stray access shows. The
// cases run once for each vector path the processor has, down to the portable loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/image/pixel_transfer/fast.h"
#include "support/image/pixel_transfer/simd.h"
#include "support/image/pixel_transfer/vector_path.h"
#include "support/image/pixel_transfer/walk.h"

namespace pocketlaunch::detail {

// Test names and messages show the path by name.
void PrintTo(VectorPath path, std::ostream* out) {
    *out << vectorPathName(path);
}

}  // namespace pocketlaunch::detail

namespace {

using namespace pocketlaunch::detail;

using Bytes = std::vector<unsigned char>;

// Each test runs once per vector path: SetUp selects the parameter's path and TearDown restores
// the one active before, so later tests see the original choice.
class FastPathEquivalence : public testing::TestWithParam<VectorPath> {
  protected:
    void SetUp() override {
        original_ = activeVectorPath();
        // An assert in SetUp stops the test body when the path cannot be selected.
        ASSERT_TRUE(useVectorPath(GetParam()));
    }
    void TearDown() override { useVectorPath(original_); }

    VectorPath original_ = VectorPath::Portable;
    // Each test gets a fresh fixture, so each starts from the same seed and a failing case repeats
    // on every run.
    std::mt19937 random_{20240607};

    // Both bounds are inclusive.
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool coin() { return between(0, 1) == 1; }

    Bytes randomBytes(std::size_t count) {
        Bytes bytes(count);
        for (auto& b : bytes) b = static_cast<unsigned char>(between(0, 255));
        return bytes;
    }

    // Three 8-bit channels on distinct bytes of a 3- or 4-byte pixel; a source may repeat one.
    void byteChannels(int bytesPerPixel, bool distinct, PixelChannel (&channels)[3]) {
        // The offsets 0 to bytesPerPixel - 1 are shuffled, and the first three give distinct
        // channel bytes; with 4-byte pixels one byte carries no channel.
        std::vector<int> offsets(static_cast<std::size_t>(bytesPerPixel));
        for (int b = 0; b < bytesPerPixel; ++b) offsets[static_cast<std::size_t>(b)] = b;
        std::shuffle(offsets.begin(), offsets.end(), random_);
        for (int c = 0; c < 3; ++c) {
            const int offset =
                distinct ? offsets[static_cast<std::size_t>(c)] : between(0, bytesPerPixel - 1);
            channels[c] = {8, 8 * offset};
        }
    }

    // A source of the given size and pixel bytes, with a random stride, walked either way.
    SourcePixelLayout source(const Bytes& pixels, int bytesPerPixel, int stride, int width,
                             int height) {
        // The channels are left empty for the caller to fill, and a coin picks the sign of each
        // dimension.
        return {pixels.data(),
                bytesPerPixel,
                stride,
                {},
                coin() ? -width : width,
                coin() ? -height : height};
    }

    // Up to five bytes of padding follow each row, so row starts do not always fall on a multiple
    // of the pixel size.
    int stride(int width, int bytesPerPixel) { return width * bytesPerPixel + between(0, 5); }

    // Builds a random byte-channel destination for a transfer of width x height, fills it with
    // random bytes and checks the fast path against the general walk on a copy.
    void expectSameAsGeneral(TransferRequest request, int width, int height) {
        const int bytesPerPixel = between(3, 4);
        const int rowStride = stride(width, bytesPerPixel);
        // The buffer ends exactly at the last row's last pixel, with no padding after it: for
        // width 5, height 3, 4 bytes a pixel and stride 22 it holds 22 * 2 + 20 = 64 bytes.
        Bytes fast = randomBytes(static_cast<std::size_t>(rowStride) * (height - 1) +
                                 static_cast<std::size_t>(width) * bytesPerPixel);
        // Both destinations start with the same random bytes, so padding and unused channel bytes
        // must also come out equal.
        Bytes general = fast;
        request.destination.bytesPerPixel = bytesPerPixel;
        request.destination.rowStride = rowStride;
        byteChannels(bytesPerPixel, true, request.destination.channels);
        request.destination.pixels = fast.data();
        // The walk must be planned and the fast path must accept it; otherwise the test fails
        // rather than passing on the general path alone.
        const std::optional<TransferWalk> walk = planTransferWalk(request);
        ASSERT_TRUE(walk.has_value());
        ASSERT_TRUE(transferFast(request, *walk)) << "a fast path should take this transfer";
        // The general walk gets the same request with only the destination pointer changed.
        request.destination.pixels = general.data();
        transferGeneral(request);
        ASSERT_EQ(fast, general) << "width " << width << " height " << height << " source "
                                 << request.source.width << " x " << request.source.height
                                 << " bytes " << request.source.bytesPerPixel << " into "
                                 << bytesPerPixel;
    }

    // Source widths favour the edges of the vector steps.
    int width() { return coin() ? between(1, 24) : between(25, 300); }
};

TEST_P(FastPathEquivalence, ByteShuffleOneToOne) {
    // 1500 random cases for each path.
    for (int run = 0; run < 1500; ++run) {
        const int bytesPerPixel = between(3, 4);
        const int w = width(), h = between(1, 5), rowStride = stride(w, bytesPerPixel);
        // The source buffer includes the padding after its last row.
        const Bytes pixels = randomBytes(static_cast<std::size_t>(rowStride) * h);
        TransferRequest request{{}, source(pixels, bytesPerPixel, rowStride, w, h), 3, nullptr};
        // A coin decides whether source channels may share a byte.
        byteChannels(bytesPerPixel, coin(), request.source.channels);
        // A destination dimension of -1 is checked at the source's size, which is why h is passed
        // below when the height is negative; otherwise the height is a random value up to twice
        // the source's.
        request.destination.width = coin() ? -1 : w;
        request.destination.height = coin() ? -1 : between(1, 2 * h);
        expectSameAsGeneral(request, w,
                            request.destination.height < 0 ? h : request.destination.height);
    }
}

TEST_P(FastPathEquivalence, PackedSixteenOneToOne) {
    for (int run = 0; run < 1500; ++run) {
        const int w = width(), h = between(1, 4), rowStride = stride(w, 2);
        const Bytes pixels = randomBytes(static_cast<std::size_t>(rowStride) * h);
        TransferRequest request{{}, source(pixels, 2, rowStride, w, h), 3, nullptr};
        if (coin()) {
            const bool sixGreen = coin();  // 5-5-5 or 5-6-5
            // 5-6-5 puts red at bit 11 and a 6-bit green at bit 5; 5-5-5 puts red at bit 10 and
            // leaves the top bit unused.
            request.source.channels[0] = {5, sixGreen ? 11 : 10};
            request.source.channels[1] = {sixGreen ? 6 : 5, 5};
            request.source.channels[2] = {5, 0};
        } else {
            // Random fields inside 16 bits: shift + bits never passes 16, and fields may overlap.
            for (PixelChannel& channel : request.source.channels) {
                channel.bits = between(1, 8);
                channel.shift = between(0, 16 - channel.bits);
            }
        }
        request.destination.width = -1;
        request.destination.height = -1;
        expectSameAsGeneral(request, w, h);
    }
}

TEST_P(FastPathEquivalence, PaletteOneToOne) {
    for (int run = 0; run < 1500; ++run) {
        // A palette of 1 to 256 entries, three bytes each.
        const int entries = between(1, 256);
        const Bytes palette = randomBytes(3 * static_cast<std::size_t>(entries));
        const int w = width(), h = between(1, 4), rowStride = stride(w, 1);
        Bytes indices(static_cast<std::size_t>(rowStride) * h);
        // Every byte gets an index below the entry count, padding included, so no lookup reads
        // past the palette.
        for (auto& index : indices) index = static_cast<unsigned char>(between(0, entries - 1));
        TransferRequest request{{}, source(indices, 1, rowStride, w, h), 3, palette.data()};
        // Each channel reads the full index byte.
        for (PixelChannel& channel : request.source.channels) channel = {8, 0};
        request.destination.width = -1;
        request.destination.height = -1;
        expectSameAsGeneral(request, w, h);
    }
}

TEST_P(FastPathEquivalence, WholeNumberBoxDownscales) {
    for (int run = 0; run < 1500; ++run) {
        const int bytesPerPixel = between(3, 4);
        // Mostly small boxes; some of more than 257 pixels, which sum in wider counters.
        const bool large = between(0, 9) == 0;
        // A large box is at least 10 x 26 = 260 pixels, past the 257 of the comment above.
        const int boxWidth = large ? between(10, 40) : between(1, 9);
        const int boxHeight = large ? between(26, 40) : between(1, 9);
        // Large boxes keep the destination at most 10 wide, so the source stays at most 400 pixels
        // wide.
        const int destinationWidth = large || coin() ? between(1, 10) : between(11, 80);
        const int destinationHeight = between(1, 3);
        // The source width is a whole number of boxes, so no column is left over.
        const int w = boxWidth * destinationWidth;
        // Rows left over below the boxes are never read, as in the general walk.
        const int h = boxHeight * destinationHeight + between(0, boxHeight - 1);
        const int rowStride = stride(w, bytesPerPixel);
        const Bytes pixels = randomBytes(static_cast<std::size_t>(rowStride) * h);
        TransferRequest request{{}, source(pixels, bytesPerPixel, rowStride, w, h), 3, nullptr};
        byteChannels(bytesPerPixel, coin(), request.source.channels);
        request.destination.width = destinationWidth;
        request.destination.height = destinationHeight;
        if (boxWidth == 1 && boxHeight == 1) request.destination.height = h;
        expectSameAsGeneral(request, destinationWidth, request.destination.height);
    }
}

TEST_P(FastPathEquivalence, TallBoxesSumInWideCounters) {
    for (int run = 0; run < 20; ++run) {
        // The even width gives boxes of 2 x boxHeight pixels, at least 516 each.
        const int boxHeight = between(258, 400), w = 2 * between(1, 40);
        // All bytes are 255, so the sums are as large as they can be: a 2 x 400 box sums to 800 *
        // 255 = 204,000, past 65,535.
        const Bytes pixels(static_cast<std::size_t>(w) * 3 * boxHeight, 255);
        TransferRequest request{{}, source(pixels, 3, w * 3, w, boxHeight), 3, nullptr};
        // distinct is false, so channels may share a byte.
        byteChannels(3, false, request.source.channels);
        // One destination row, so a single box spans the whole source height.
        request.destination.width = w / 2;
        request.destination.height = 1;
        expectSameAsGeneral(request, w / 2, 1);
    }
}

// One instance for each path availableVectorPaths reports, named by vectorPathName.
INSTANTIATE_TEST_SUITE_P(EveryVectorPath, FastPathEquivalence,
                         testing::ValuesIn(availableVectorPaths()),
                         [](const testing::TestParamInfo<VectorPath>& info) {
                             return std::string(vectorPathName(info.param));
                         });

// Portable must come last, and the first path must be the one active by default.
TEST(VectorPaths, BestPathIsTakenUnlessTheEnvironmentCapsIt) {
    const std::vector<VectorPath> paths = availableVectorPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), VectorPath::Portable);
    // When the environment variable is set, the active path may be a lower one, so only the list
    // is checked.
    if (std::getenv("POCKETLAUNCH_VECTOR_PATH") == nullptr) {
        EXPECT_EQ(activeVectorPath(), paths.front());
    }
#if defined(POCKETLAUNCH_SIMD_NEON)
    // Every aarch64 processor has NEON, and the 32-bit ARM build asks for it.
    EXPECT_EQ(paths.front(), VectorPath::Neon);
#elif defined(__aarch64__) || defined(__arm__)
    // An ARM build without POCKETLAUNCH_SIMD_NEON fails here.
    FAIL() << "no NEON paths were built";
#endif
}

// Each path is tried in turn: useVectorPath must succeed exactly for available paths, and only
// those may become active.
TEST(VectorPaths, PathsTheProcessorLacksAreRefused) {
    const VectorPath before = activeVectorPath();
    for (const VectorPath path : {VectorPath::Portable, VectorPath::Ssse3, VectorPath::Avx2,
                                  VectorPath::Avx512Vbmi, VectorPath::Neon}) {
        const std::vector<VectorPath> paths = availableVectorPaths();
        const bool runs = std::find(paths.begin(), paths.end(), path) != paths.end();
        EXPECT_EQ(useVectorPath(path), runs) << vectorPathName(path);
        EXPECT_EQ(activeVectorPath() == path, runs) << vectorPathName(path);
        if (runs) {
            // Portable has no kernel table; every other selected path's kernels must name that
            // path.
            const RowKernels* kernels = vectorKernels();
            EXPECT_EQ(kernels == nullptr, path == VectorPath::Portable);
            if (kernels != nullptr) {
                EXPECT_EQ(kernels->path, path);
            }
        }
        // The path is restored after each attempt, so every iteration starts from the same state.
        useVectorPath(before);
    }
}

}  // namespace
