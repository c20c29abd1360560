/*
 * Implements the image test helpers: paths under POCKETLAUNCH_TEST_DATA, malloc copies for
 * loadMemory, and read-outs of the loaded picture through copyRgbInto and copyChannelInto at its
 * own size.
 */
#include "tests/image/image_test_support.h"

#include <cstdlib>
#include <cstring>

std::string testDataPath(const std::string& relative) {
    return std::string(POCKETLAUNCH_TEST_DATA) + "/" + relative;
}

unsigned char* mallocCopy(const Bytes& bytes) {
    // An empty vector still gets a one-byte block, so malloc is never asked for 0 bytes; the copy
    // is skipped then.
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

Bytes rgbOf(Image& image) {
    Bytes rgb(std::size_t(image.width) * image.height * 3);
    // Shifts 0, 8 and 16 put red, green and blue in bytes 0, 1 and 2 of each 3-byte pixel.
    image.copyRgbInto(rgb.data(), 0, 3, image.width * 3, 8, 8, 8, 0, 0, 8, 16, 0, image.width,
                      image.height);
    return rgb;
}

Bytes channelOf(Image& image) {
    Bytes channel(std::size_t(image.width) * image.height);
    image.copyChannelInto(channel.data(), 0, 1, image.width, 8, 0, image.width, image.height);
    return channel;
}
