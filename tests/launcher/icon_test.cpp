// The program icon: nine images, 48, 32 and 16 pixels in 16 colours, 256 colours and true colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Reads a little-endian value by folding bytes from the highest down: bytes 0x30, 0x00 give 48.
// Reading past the end throws std::out_of_range, which fails the test.
std::uint32_t little(const std::vector<unsigned char>& data, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | data.at(at + static_cast<std::size_t>(i));
    return value;
}

// Bitmap rows are padded to whole four-byte words. For 16 px at 4 bits, 64 bits give (64+31)/32*4
// = 8 bytes; for 48 px at 1 bit, (48+31)/32*4 = 8.
std::size_t rowBytes(std::uint32_t width, std::uint32_t bits) {
    return (width * bits + 31) / 32 * 4;
}

TEST(IconTest, HoldsTheNineImagesEachWhole) {
    std::ifstream file(POCKETLAUNCH_ICON, std::ios::binary);
    std::vector<unsigned char> icon((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    ASSERT_GE(icon.size(), 6u);
    EXPECT_EQ(little(icon, 0, 2), 0u);
    EXPECT_EQ(little(icon, 2, 2), 1u);  // an icon, not a cursor
    // This is an assert because the loop reads nine entries.
    ASSERT_EQ(little(icon, 4, 2), 9u);

    const std::pair<std::uint32_t, std::uint32_t> expected[] = {
        {48, 4}, {48, 8}, {48, 32}, {32, 4}, {32, 8}, {32, 24}, {16, 4}, {16, 8}, {16, 32}};
    for (std::size_t i = 0; i < 9; ++i) {
        auto [size, bits] = expected[i];
        SCOPED_TRACE(std::to_string(size) + " px, " + std::to_string(bits) + " bits");
        // Directory entries are 16 bytes each and follow the 6-byte header.
        std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(icon.at(entry), size);
        EXPECT_EQ(icon.at(entry + 1), size);
        // Zero stands for 256 colours or more, which do not fit in the byte.
        EXPECT_EQ(icon.at(entry + 2), bits == 4 ? 16u : 0u);  // colour count
        EXPECT_EQ(little(icon, entry + 6, 2), bits);
        std::uint32_t length = little(icon, entry + 8, 4);
        std::uint32_t offset = little(icon, entry + 12, 4);
        ASSERT_LE(std::size_t{offset} + length, icon.size());

        // The bitmap: header, palette, colour rows, then the one-bit transparency mask.
        EXPECT_EQ(little(icon, offset, 4), 40u);
        EXPECT_EQ(little(icon, offset + 4, 4), size);
        // The height counts the colour rows and the mask rows together.
        EXPECT_EQ(little(icon, offset + 8, 4), 2 * size);
        EXPECT_EQ(little(icon, offset + 14, 2), bits);
        std::size_t palette = bits <= 8 ? (std::size_t{1} << bits) * 4 : 0;
        // For 32 px at 8 bits: 40 + 1024 + (32 + 4) * 32 = 2216.
        EXPECT_EQ(length, 40 + palette + (rowBytes(size, bits) + rowBytes(size, 1)) * size);
    }
}

}  // namespace
