/*
 * Takes a window's picture by running xwd on it and turning the dump into an RGB Pnm. screenshot
 * runs the tool through runProgram with standard error discarded, and only a zero exit code leads
 * on to readXwd. readXwd reads the header as big-endian words and checks the pixel format and the
 * dump's length. It then pulls each channel out of every 32-bit pixel through its mask.
 */
#include "tests/support/screenshot.h"

#include <cstddef>

#include "tests/support/programs.h"
#include "tests/support/tools.h"

namespace {

unsigned bigEndianWord(const std::string& bytes, std::size_t at) {
    return unsigned(static_cast<unsigned char>(bytes[at])) << 24 |
           unsigned(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           unsigned(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

unsigned littleEndianWord(const std::string& bytes, std::size_t at) {
    return unsigned(static_cast<unsigned char>(bytes[at])) |
           unsigned(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           unsigned(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           unsigned(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// An xwd dump of a true-colour window with 32-bit pixels.
Pnm readXwd(const std::string& dump) {
    Pnm picture;
    // The highest header field read, 19, ends at byte 80, so a dump under 100 bytes gives an empty
    // picture.
    if (dump.size() < 100) return picture;
    // Indices count 32-bit words: field 4 is the word at byte 16.
    auto field = [&](int index) { return bigEndianWord(dump, 4 * std::size_t(index)); };
    unsigned headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    unsigned bitsPerPixel = field(11), bytesPerLine = field(12), colors = field(19);
    unsigned masks[3] = {field(14), field(15), field(16)};
    // Pixels follow the header and 12 bytes per colormap colour; headerSize 100 with 256 colours
    // puts them at byte 3172.
    std::size_t start = headerSize + std::size_t(colors) * 12;
    // Nonzero masks keep __builtin_ctz below defined, and the size check keeps every pixel read
    // inside the dump.
    if (bitsPerPixel != 32 || masks[0] == 0 || masks[1] == 0 || masks[2] == 0 ||
        dump.size() < start + std::size_t(bytesPerLine) * height) {
        return picture;
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.depth = 3;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            std::size_t at = start + std::size_t(y) * bytesPerLine + 4 * std::size_t(x);
            // byteOrder 0 means each pixel is stored least significant byte first.
            unsigned pixel = byteOrder == 0 ? littleEndianWord(dump, at) : bigEndianWord(dump, at);
            for (unsigned mask : masks) {
                picture.samples.push_back(
                    static_cast<unsigned char>((pixel & mask) >> __builtin_ctz(mask)));
            }
        }
    }
    return picture;
}

}  // namespace

Pnm screenshot(WindowBy by, const std::string& window) {
    // Without -silent xwd rings the display's bell; its complaints about a missing window are
    // what an empty picture says already.
    ProgramRun run = runProgram(
        findTool("xwd"), {by == WindowBy::Title ? "-name" : "-id", window, "-silent"}, "/dev/null");
    // A nonzero or missing exit code, as for an absent window or a run past its time, gives an
    // empty Pnm.
    return run.exitCode == 0 ? readXwd(run.output) : Pnm{};
}
