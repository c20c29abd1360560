// Runs one transfer case, for counting the instructions it takes (see
// bench/count_transfer_instructions.sh): transfer_instructions CASE WIDTH HEIGHT REPEATS, where
// WIDTH and HEIGHT are the source's size and REPEATS the number of times the same transfer runs
// on the same buffers. Pixels are random from a fixed seed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "support/image/pixel_transfer.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Every call seeds a fresh mt19937 with 7, so a given count yields the same bytes in every run and
// every case. Each byte keeps the low eight bits of one draw.
Bytes randomBytes(std::size_t count) {
    std::mt19937 random(7);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

// Three 8-bit channels at these byte offsets (A, B, C).
struct ByteLayout {
    // The stride of one pixel in bytes; a, b and c are each channel's byte offset inside it.
    int bytesPerPixel;
    int a, b, c;
};

// kBgr swaps the offsets of A and C compared with kRgb. kBgrx is kBgr with a fourth, unused byte,
// giving a stride of 4.
constexpr ByteLayout kRgb{3, 0, 1, 2};
constexpr ByteLayout kBgr{3, 2, 1, 0};
constexpr ByteLayout kBgrx{4, 2, 1, 0};

// Each channel goes to transferRgb as 8 bits at a shift of 8 times its byte offset. For kBgrx, C
// at byte 0 gets shift 0 and A at byte 2 gets shift 16.
void byteTransfer(ByteLayout from, ByteLayout to, int width, int height, int box, int repeats) {
    // Widening to size_t before multiplying keeps large sizes from overflowing int.
    const Bytes source = randomBytes(std::size_t(width) * height * from.bytesPerPixel);
    // Integer division: width 10 with box 3 gives 3 destination columns, dropping the last source
    // column. The reduction comes only from the smaller destination size handed over beside the
    // source's full size.
    const int outWidth = width / box, outHeight = height / box;
    Bytes destination(std::size_t(outWidth) * outHeight * to.bytesPerPixel);
    // The buffers are made once, outside the loop, so the repeats add only transfer work.
    for (int r = 0; r < repeats; ++r)
        transferRgb(destination.data(), to.bytesPerPixel, outWidth * to.bytesPerPixel, 8, 8 * to.a,
                    8, 8 * to.b, 8, 8 * to.c, outWidth, outHeight, source.data(),
                    from.bytesPerPixel, width * from.bytesPerPixel, 8, 8 * from.a, 8, 8 * from.b, 8,
                    8 * from.c, width, height);
}

// The source has two bytes per pixel, described as three 5-bit channels at shifts 10, 5 and 0. The
// top bit is left out of the description, and the destination keeps the source's size.
void packedTransfer(ByteLayout to, int width, int height, int repeats) {
    const Bytes source = randomBytes(std::size_t(width) * height * 2);
    Bytes destination(std::size_t(width) * height * to.bytesPerPixel);
    for (int r = 0; r < repeats; ++r)
        transferRgb(destination.data(), to.bytesPerPixel, width * to.bytesPerPixel, 8, 8 * to.a, 8,
                    8 * to.b, 8, 8 * to.c, width, height, source.data(), 2, width * 2, 5, 10, 5, 5,
                    5, 0, width, height);
}

// Each index is one random byte, so any of 256 palette entries may be read. The palette is 768
// random bytes, three per entry, and the index rows have a pitch of width.
void palettedTransfer(ByteLayout to, int width, int height, int repeats) {
    const Bytes indices = randomBytes(std::size_t(width) * height);
    const Bytes palette = randomBytes(3 * 256);
    Bytes destination(std::size_t(width) * height * to.bytesPerPixel);
    for (int r = 0; r < repeats; ++r)
        transferPaletted(destination.data(), to.bytesPerPixel, width * to.bytesPerPixel, 8,
                         8 * to.a, 8, 8 * to.b, 8, 8 * to.c, width, height, indices.data(),
                         palette.data(), width, width, height);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means a wrong argument count or an unknown case.
    if (argc != 5) {
        std::fprintf(stderr, "usage: transfer_instructions CASE WIDTH HEIGHT REPEATS\n");
        return 2;
    }
    const char* name = argv[1];
    // atoi gives 0 for text that is no number.
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]), repeats = std::atoi(argv[4]);
    if (std::strcmp(name, "bgr-to-rgb") == 0) {
        byteTransfer(kBgr, kRgb, width, height, 1, repeats);
    } else if (std::strcmp(name, "rgb-to-bgrx") == 0) {
        byteTransfer(kRgb, kBgrx, width, height, 1, repeats);
    } else if (std::strcmp(name, "bgrx-to-rgb") == 0) {
        byteTransfer(kBgrx, kRgb, width, height, 1, repeats);
    } else if (std::strcmp(name, "555-to-rgb") == 0) {
        packedTransfer(kRgb, width, height, repeats);
    } else if (std::strcmp(name, "555-to-bgrx") == 0) {
        packedTransfer(kBgrx, width, height, repeats);
    } else if (std::strcmp(name, "paletted-to-rgb") == 0) {
        palettedTransfer(kRgb, width, height, repeats);
    } else if (std::strcmp(name, "box2-rgb") == 0) {
        // The box cases keep RGB on both sides, so they measure only the reduction;
        // box3-bgrx-to-rgb also reorders channels and drops the fourth byte.
        byteTransfer(kRgb, kRgb, width, height, 2, repeats);
    } else if (std::strcmp(name, "box8-rgb") == 0) {
        byteTransfer(kRgb, kRgb, width, height, 8, repeats);
    } else if (std::strcmp(name, "box3-bgrx-to-rgb") == 0) {
        byteTransfer(kBgrx, kRgb, width, height, 3, repeats);
    } else {
        std::fprintf(stderr, "unknown case %s\n", name);
        return 2;
    }
    return 0;
}
