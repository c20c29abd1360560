// Drives the copying operations of a loaded picture into exactly sized destinations: at the
// picture's own size, at sizes derived from it and at a size taken from the input, through
// fixed layouts and one taken from the input. Bytes outside the written channels must survive.
// The picture targets start with loadInput and end with ditherCopyAndFree.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "support/image/image.h"

namespace fuzz {

// Copies are checked byte by byte; larger ones would slow the fuzzer down more than they find.
constexpr std::int64_t kMaxDestinationPixels = std::int64_t{1} << 14;
constexpr unsigned char kUntouched = 0xA5;

struct Channel {
    int bits;
    int shift;
};

struct Destination {
    int bytesPerPixel;
    Channel channels[3];  // red, green, blue; one channel copies use the first
};

// Bitmap rows, 32-bit with a spare byte, 5-5-5 with a spare bit, grey.
constexpr Destination kFixedDestinations[] = {
    {3, {{8, 16}, {8, 8}, {8, 0}}},
    {4, {{8, 16}, {8, 8}, {8, 0}}},
    {2, {{5, 10}, {5, 5}, {5, 0}}},
    {1, {{8, 0}, {0, 0}, {0, 0}}},
};

inline Destination destinationFromInput(FuzzInput& input) {
    Destination destination{input.number(1, 4), {}};
    for (Channel& channel : destination.channels) {
        channel.bits = input.number(0, 8);
        int room = 8 * destination.bytesPerPixel - channel.bits;
        channel.shift = room > 0 ? input.number(0, room) : 0;
    }
    return destination;
}

inline std::uint32_t writtenMask(const Destination& destination, int channelCount) {
    std::uint32_t mask = 0;
    for (int c = 0; c < channelCount; ++c) {
        const Channel& channel = destination.channels[c];
        if (channel.bits != 0) mask |= ((std::uint32_t{1} << channel.bits) - 1) << channel.shift;
    }
    return mask;
}

// An exactly sized buffer of width x height pixels with a few bytes of row padding, filled
// with kUntouched; after the copy every bit outside the written channels must still hold it.
class DestinationBuffer {
  public:
    DestinationBuffer(const Destination& layout, int width, int height, int padding)
        : layout_(layout), width_(width) {
        rowStride_ = width * layout.bytesPerPixel + padding;
        size_ = static_cast<std::size_t>(rowStride_) * static_cast<std::size_t>(height - 1) +
                static_cast<std::size_t>(width) * static_cast<std::size_t>(layout.bytesPerPixel);
        bytes_ = static_cast<unsigned char*>(std::malloc(size_));
        if (bytes_ != nullptr) std::memset(bytes_, kUntouched, size_);
    }
    ~DestinationBuffer() { std::free(bytes_); }
    DestinationBuffer(const DestinationBuffer&) = delete;
    DestinationBuffer& operator=(const DestinationBuffer&) = delete;

    unsigned char* bytes() const { return bytes_; }
    int rowStride() const { return rowStride_; }

    void expectOnlyChannelsWritten(int channelCount) const {
        const std::uint32_t keep = ~writtenMask(layout_, channelCount);
        std::uint32_t untouched = 0;
        std::memset(&untouched, kUntouched, sizeof untouched);
        for (std::size_t at = 0; at < size_; ++at) {
            std::size_t column = at % static_cast<std::size_t>(rowStride_);
            std::size_t pixelBytes = static_cast<std::size_t>(layout_.bytesPerPixel);
            if (column >= static_cast<std::size_t>(width_) * pixelBytes) {
                fuzzCheck(bytes_[at] == kUntouched, "row padding was written");
                continue;
            }
            unsigned byteKeep = (keep >> (8 * (column % pixelBytes))) & 0xFF;
            fuzzCheck((bytes_[at] & byteKeep) == (kUntouched & byteKeep),
                      "bits outside the written channels changed");
        }
    }

  private:
    Destination layout_;
    int width_;
    int rowStride_;
    std::size_t size_;
    unsigned char* bytes_;
};

// The choices of layouts and bit counts: the input's last bytes, which a picture reads as
// pixels or ignores.
inline FuzzInput trailingChoices(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kChoiceBytes = 16;
    std::size_t start = size > kChoiceBytes ? size - kChoiceBytes : 0;
    return FuzzInput(data + start, size - start);
}

// The pixel limit for one input, taken from its choices: mostly the most a fuzzer can decode
// quickly, else a low one (0 to 32,512 pixels) so that pictures on both sides of the limit come.
inline std::uint64_t pixelLimitFromInput(FuzzInput& choices) {
    constexpr std::uint64_t kAffordablePixels = std::uint64_t{1} << 20;
    int pick = choices.number(0, 255);
    return pick < 128 ? kAffordablePixels : std::uint64_t(pick - 128) * 256;
}

// The input as a whole picture file in a malloc block of exactly its size (a read past the end
// is caught); nullptr when there is no memory.
inline unsigned char* exactFileCopy(const std::uint8_t* data, std::size_t size) {
    auto* file = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
    if (file != nullptr && size != 0) std::memcpy(file, data, size);
    return file;
}

inline int magnitude(int value) {
    return value < 0 ? -value : value;
}

// A copy to any size reads up to the whole picture; past this the fuzzer only loads it.
inline bool smallEnoughToCopy(const Image& image) {
    return std::int64_t{magnitude(image.width)} * magnitude(image.height) <= kMaxDestinationPixels;
}

// Copies the picture through both copying operations into one layout at one requested size
// (negative: the picture's size on that axis).
inline void copyInto(Image& image, const Destination& layout, int width, int height, int padding) {
    int realWidth = width < 0 ? magnitude(image.width) : width;
    int realHeight = height < 0 ? magnitude(image.height) : height;
    if (realWidth <= 0 || realHeight <= 0) return;
    if (std::int64_t{realWidth} * realHeight > kMaxDestinationPixels) return;
    if (!smallEnoughToCopy(image)) return;

    const Channel* c = layout.channels;
    {
        DestinationBuffer rgb(layout, realWidth, realHeight, padding);
        if (rgb.bytes() == nullptr) return;
        int result = image.copyRgbInto(rgb.bytes(), 0, layout.bytesPerPixel, rgb.rowStride(),
                                       c[0].bits, c[1].bits, c[2].bits, 0, c[0].shift, c[1].shift,
                                       c[2].shift, 0, width, height);
        fuzzCheck(result == kImageDone || result == kImageLoadFailed, "copyRgbInto result");
        rgb.expectOnlyChannelsWritten(3);
    }
    DestinationBuffer one(layout, realWidth, realHeight, padding);
    if (one.bytes() == nullptr) return;
    int result = image.copyChannelInto(one.bytes(), 0, layout.bytesPerPixel, one.rowStride(),
                                       c[0].bits, c[0].shift, width, height);
    fuzzCheck(result == kImageDone, "copyChannelInto result");
    one.expectOnlyChannelsWritten(1);
}

// Every layout at the picture's own size, then at sizes around it and one from the input.
inline void copyAtSeveralSizes(Image& image, FuzzInput& input) {
    int width = magnitude(image.width);
    int height = magnitude(image.height);
    for (const Destination& layout : kFixedDestinations) copyInto(image, layout, -1, -1, 0);
    const Destination chosen = destinationFromInput(input);
    copyInto(image, chosen, width, height, input.number(0, 3));
    copyInto(image, chosen, (width + 1) / 2, (height + 1) / 2, 1);
    copyInto(image, chosen, 2 * width + 1, height, 0);
    copyInto(image, chosen, 1, 1, 0);
    copyInto(image, chosen, -1, input.number(1, 64), 2);
    copyInto(image, chosen, input.number(1, 64), input.number(1, 64), input.number(0, 3));
}

// Whether the picture class keeps the memory it loads from (and frees it) or leaves it to the
// caller.
enum class LoadedCopy { KeptByImage, LeftToCaller };

// The start of a picture target: the pixel limit from the choices, then the input, a whole
// picture file, loaded from an exactly sized copy; the result must be kImageDone or
// kImageLoadFailed, and a loaded picture within the limit. No result when there is nothing to
// load: an input too long for a size, or no memory for the copy.
inline std::optional<int> loadInput(Image& image, LoadedCopy copy, const std::uint8_t* data,
                                    std::size_t size, FuzzInput& choices) {
    if (size > INT32_MAX) return std::nullopt;
    setImagePixelLimit(pixelLimitFromInput(choices));
    unsigned char* file = exactFileCopy(data, size);
    if (file == nullptr) return std::nullopt;
    int result = image.loadMemory(file, static_cast<int>(size));
    fuzzCheck(result == kImageDone || result == kImageLoadFailed, "loadMemory result");
    if (result == kImageDone) {
        fuzzCheck(std::uint64_t(image.width) * std::uint64_t(image.height) <= imagePixelLimit(),
                  "a picture over the pixel limit loaded");
    }
    if (copy == LoadedCopy::LeftToCaller) std::free(file);
    return result;
}

// The end of a picture target: dithered in place (where small enough to copy) and copied again,
// then its pixels freed and copied once more, from no pixels.
inline void ditherCopyAndFree(Image& image, FuzzInput& choices) {
    if (smallEnoughToCopy(image)) {
        image.reduceDepth(choices.number(0, 8), choices.number(0, 8), choices.number(0, 8));
    }
    copyInto(image, kFixedDestinations[0], -1, -1, 0);
    copyInto(image, kFixedDestinations[1], choices.number(1, 32), -1, 1);

    image.freePixels();
    copyInto(image, kFixedDestinations[0], 4, 4, 0);
}

}  // namespace fuzz
