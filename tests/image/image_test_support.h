// Shared helpers of the image tests: test files, reference decodes and picture read-outs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/image/image.h"
#include "tests/support/host_files.h"
#include "tests/support/pictures.h"
#include "tests/support/quiet_message_boxes.h"

// A file under the test data folder as a host path; ceForm gives the name the library takes
// (a CE path, which the file layer does not resolve against the program folder), and relative
// library names lie in executableFolder().
std::string testDataPath(const std::string& relative);

// A malloc copy, for loadMemory calls that hand the buffer over.
unsigned char* mallocCopy(const Bytes& bytes);

// The loaded picture at its own size as red, green, blue bytes, top row first.
Bytes rgbOf(Image& image);
// One channel of the loaded picture, one byte per pixel.
Bytes channelOf(Image& image);

// Sets the pixel limit of the image library for one scope and restores the one before.
class ScopedPixelLimit {
  public:
    explicit ScopedPixelLimit(std::uint64_t pixels) : previous_(imagePixelLimit()) {
        setImagePixelLimit(pixels);
    }
    ~ScopedPixelLimit() { setImagePixelLimit(previous_); }
    ScopedPixelLimit(const ScopedPixelLimit&) = delete;
    ScopedPixelLimit& operator=(const ScopedPixelLimit&) = delete;

  private:
    std::uint64_t previous_;
};
