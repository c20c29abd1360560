// The pixel transfers on random layouts that fit their buffers exactly: every routine through
// its public entry point, and the dispatch (fast paths where they fit) against the general walk
// on the same request, which must give the same bytes. Bits outside the written channels and
// row padding must survive; dithering must leave the dropped bits clear.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "support/image/pixel_transfer.h"
#include "support/image/pixel_transfer/transfer.h"
#include "support/image/pixel_transfer/walk.h"

namespace {

using namespace pocketlaunch::detail;

using Bytes = std::vector<unsigned char>;

// The first input byte picks one of these four; kRoutineCount only bounds that pick, and kDither
// goes to fuzzDither instead of the transfer comparison.
enum Routine { kChannel, kRgb, kPaletted, kDither, kRoutineCount };

struct Shape {
    int bytesPerPixel;
    int rowStride;
    int width;  // magnitudes; signs are applied when the request is built
    int height;
};

// Bytes from the first pixel to the end of the last, with no padding after the last row, so any
// access past the last pixel falls outside the exact buffer: 3 bytes per pixel, width 4, stride 14
// and height 2 give 14 + 12 = 26. An empty side gives 0.
std::size_t bufferSize(const Shape& shape) {
    if (shape.width <= 0 || shape.height <= 0) return 0;
    return static_cast<std::size_t>(shape.rowStride) * static_cast<std::size_t>(shape.height - 1) +
           static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.bytesPerPixel);
}

// Mostly small pictures; now and then one row past 32,768 pixels, where 16.16 steps overflow
// 32 bits.
Shape shapeFromInput(FuzzInput& input, int bytesPerPixel) {
    Shape shape{bytesPerPixel, 0, 0, 0};
    // One shape in 16 is a wide strip of up to 70,000 pixels and at most 2 rows; the rest stay
    // within 64 by 32.
    if (input.number(0, 15) == 0) {
        shape.width = input.number(0, 70000);
        shape.height = input.number(0, 2);
    } else {
        shape.width = input.number(0, 64);
        shape.height = input.number(0, 32);
    }
    // Up to 7 bytes of row padding, which the destination and dither checks require to be left as
    // they were.
    shape.rowStride = shape.width * bytesPerPixel + input.number(0, 7);
    return shape;
}

PixelChannel channelFromInput(FuzzInput& input, int bytesPerPixel) {
    int bits = input.number(0, 10);  // 9 and 10 act as 8
    // Now and then a shift outside the pixel word, which makes the channel absent.
    if (input.number(0, 15) == 0) return {bits, (input.byte() & 1 ? 1 : -1) * input.number(32, 40)};
    // Counts of 9 and 10 take 8 bits of room, so the shift keeps the whole channel inside the
    // pixel: 2 bytes per pixel and 5 bits allow shifts 0 to 11. A zero-bit channel's shift stops
    // at 31, inside the word even for 4-byte pixels.
    int used = bits > 8 ? 8 : bits;
    int room = 8 * bytesPerPixel - used;
    return {bits, used == 0 ? input.number(0, room < 31 ? room : 31) : input.number(0, room)};
}

// Fills bytes from the pixel pool cyclically, so that any input gives pixels.
Bytes filledBuffer(std::size_t size, const std::string& pool) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // An empty pool still gives varied bytes, from i times 37.
        bytes[i] = pool.empty() ? static_cast<unsigned char>(i * 37) : pool[i % pool.size()];
    }
    return bytes;
}

// The bits that the channels of a request, as its caller gave them, may write in the 32-bit
// pixel word: counts past 8 write 8 bits, and a shift outside the word writes none.
std::uint32_t writtenMask(const PixelChannel (&channels)[3], int channelCount) {
    // Built in 64 bits because 8 bits shifted by up to 31 reach past bit 31 before the mask is cut
    // to the word; 5 bits at shift 10 give 0x7C00.
    std::uint64_t mask = 0;
    for (int c = 0; c < channelCount; ++c) {
        int bits = channels[c].bits < 8 ? channels[c].bits : 8;
        int shift = channels[c].shift;
        if (bits > 0 && shift >= 0 && shift < 32) mask |= ((std::uint64_t{1} << bits) - 1) << shift;
    }
    return static_cast<std::uint32_t>(mask);
}

void expectOnlyChannelsWritten(const Bytes& before, const Bytes& after, const Shape& shape,
                               std::uint32_t written) {
    std::size_t pixelBytes = static_cast<std::size_t>(shape.bytesPerPixel);
    std::size_t rowBytes = static_cast<std::size_t>(shape.width) * pixelBytes;
    for (std::size_t at = 0; at < after.size(); ++at) {
        std::size_t column = at % static_cast<std::size_t>(shape.rowStride);
        // Byte k of a pixel is checked against bits 8k to 8k+7 of the mask, so with 2 bytes per
        // pixel and mask 0x7C00 the second byte keeps bits 0x83; padding columns keep all eight.
        unsigned keep =
            column >= rowBytes ? 0xFF : ~(written >> (8 * (column % pixelBytes))) & 0xFF;
        fuzzCheck((before[at] & keep) == (after[at] & keep),
                  "a transfer changed bits outside its channels");
    }
}

// Passes the caller's raw bit counts and shifts, before any clamping; the paletted entry point
// takes the palette in place of source channels and bytes per pixel.
void callPublic(Routine routine, const TransferRequest& r) {
    const PixelLayout& d = r.destination;
    const SourcePixelLayout& s = r.source;
    const PixelChannel* dc = d.channels;
    const PixelChannel* sc = s.channels;
    switch (routine) {
        case kChannel:
            transferChannel(d.pixels, d.bytesPerPixel, d.rowStride, dc[0].bits, dc[0].shift,
                            d.width, d.height, s.pixels, s.bytesPerPixel, s.rowStride, sc[0].bits,
                            sc[0].shift, s.width, s.height);
            break;
        case kRgb:
            transferRgb(d.pixels, d.bytesPerPixel, d.rowStride, dc[0].bits, dc[0].shift, dc[1].bits,
                        dc[1].shift, dc[2].bits, dc[2].shift, d.width, d.height, s.pixels,
                        s.bytesPerPixel, s.rowStride, sc[0].bits, sc[0].shift, sc[1].bits,
                        sc[1].shift, sc[2].bits, sc[2].shift, s.width, s.height);
            break;
        default:
            transferPaletted(d.pixels, d.bytesPerPixel, d.rowStride, dc[0].bits, dc[0].shift,
                             dc[1].bits, dc[1].shift, dc[2].bits, dc[2].shift, d.width, d.height,
                             s.pixels, r.palette, s.rowStride, s.width, s.height);
            break;
    }
}

// The request as the public entry points build it: bit counts taken into 0..8.
TransferRequest clamped(TransferRequest request) {
    for (PixelChannel& channel : request.destination.channels) {
        channel = clampedChannel(channel.bits, channel.shift);
    }
    for (PixelChannel& channel : request.source.channels) {
        channel = clampedChannel(channel.bits, channel.shift);
    }
    // With a palette the source channels are fixed to 8 bits at shift 0, whatever the input chose
    // for them.
    if (request.palette != nullptr) {
        for (PixelChannel& channel : request.source.channels) channel = {8, 0};
    }
    return request;
}

void fuzzTransfer(Routine routine, FuzzInput& input) {
    const bool paletted = routine == kPaletted;
    const int channelCount = routine == kChannel ? 1 : 3;
    // Paletted sources hold one index byte per pixel; other sources take 1 to 4 bytes per pixel.
    Shape source = shapeFromInput(input, paletted ? 1 : input.number(1, 4));
    Shape destination{input.number(1, 4), 0, 0, 0};
    // One time in 8 a size of -1 asks for the source's size on that axis; the Shape takes the
    // resolved size for the buffer, while the request keeps -1.
    const int destinationWidth = input.number(0, 7) == 0 ? -1 : input.number(0, 96);
    int destinationHeight = input.number(0, 7) == 0 ? -1 : input.number(0, 48);
    // A wide source already costs a box of hundreds of pixels per destination pixel.
    if (source.width > 4096 && destinationHeight > 2) destinationHeight = 2;
    destination.width = destinationWidth < 0 ? source.width : destinationWidth;
    destination.height = destinationHeight < 0 ? source.height : destinationHeight;
    destination.rowStride = destination.width * destination.bytesPerPixel + input.number(0, 7);

    TransferRequest request{};
    request.channelCount = channelCount;
    for (int c = 0; c < channelCount; ++c) {
        request.destination.channels[c] = channelFromInput(input, destination.bytesPerPixel);
        request.source.channels[c] = channelFromInput(input, source.bytesPerPixel);
    }
    // The flips reach the request as negative source sizes; the Shape keeps magnitudes so the
    // buffer sizes stay right.
    const bool backwardX = input.byte() & 1, backwardY = input.byte() & 1;
    const int paletteEntries = input.number(1, 256);
    // All remaining bytes become the pool for the source, palette and destination fill.
    const std::string pool = input.bytes(input.remaining());

    Bytes sourceBytes = filledBuffer(bufferSize(source), pool);
    // Indices stay inside the palette, which is exactly as large as they need.
    if (paletted) {
        for (unsigned char& index : sourceBytes) index = index % paletteEntries;
    }
    Bytes palette = filledBuffer(3 * static_cast<std::size_t>(paletteEntries), pool);
    // The destination starts from the second half of the pool, so its bytes generally differ from
    // the source's.
    const Bytes before = filledBuffer(bufferSize(destination), pool.substr(pool.size() / 2));

    request.source = {
        sourceBytes.data(),
        source.bytesPerPixel,
        source.rowStride,
        {request.source.channels[0], request.source.channels[1], request.source.channels[2]},
        backwardX ? -source.width : source.width,
        backwardY ? -source.height : source.height};
    request.palette = paletted ? palette.data() : nullptr;
    request.destination.bytesPerPixel = destination.bytesPerPixel;
    request.destination.rowStride = destination.rowStride;
    request.destination.width = destinationWidth;
    request.destination.height = destinationHeight;

    // Each path writes its own copy of the same starting bytes, so the three results can be
    // compared byte for byte.
    Bytes viaPublic = before, viaDispatch = before, viaGeneral = before;
    request.destination.pixels = viaPublic.data();
    callPublic(routine, request);
    // Dispatch and general walk take the request as the entry points build it, so a difference
    // between them comes only from the path taken.
    TransferRequest internal = clamped(request);
    internal.destination.pixels = viaDispatch.data();
    transferPixels(internal);
    internal.destination.pixels = viaGeneral.data();
    transferGeneral(internal);

    fuzzCheck(viaDispatch == viaGeneral, "a fast path differs from the general walk");
    fuzzCheck(viaPublic == viaGeneral, "an entry point differs from the general walk");
    // The mask comes from the unclamped channels: writtenMask applies the 8-bit cap and the
    // out-of-word rule itself.
    expectOnlyChannelsWritten(before, viaGeneral, destination,
                              writtenMask(request.destination.channels, channelCount));
}

void fuzzDither(FuzzInput& input) {
    Shape shape = shapeFromInput(input, input.number(1, 4));
    // Kept bit counts 0 to 10 for the first three channels; counts past 8 keep all 8 bits.
    int keep[3] = {input.number(0, 10), input.number(0, 10), input.number(0, 10)};
    Bytes pixels = filledBuffer(bufferSize(shape), input.bytes(input.remaining()));
    const Bytes before = pixels;
    ditherReduce(pixels.data(), shape.bytesPerPixel, shape.rowStride, shape.width, shape.height,
                 keep[0], keep[1], keep[2]);
    bool anyDropped = false;
    // Only channels the pixel has count: a 2-byte pixel ignores keep[2]. With nothing dropped,
    // every byte must come back unchanged.
    for (int c = 0; c < shape.bytesPerPixel && c < 3; ++c) anyDropped = anyDropped || keep[c] < 8;
    std::size_t pixelBytes = static_cast<std::size_t>(shape.bytesPerPixel);
    std::size_t rowBytes = static_cast<std::size_t>(shape.width) * pixelBytes;
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        std::size_t column = at % static_cast<std::size_t>(shape.rowStride);
        if (column >= rowBytes || !anyDropped) {
            fuzzCheck(pixels[at] == before[at], "dithering wrote outside its pixels");
            continue;
        }
        std::size_t channel = column % pixelBytes;
        // A fourth byte, only in 4-byte pixels, must be cleared whenever any channel dropped bits.
        if (channel == 3) {
            fuzzCheck(pixels[at] == 0, "dithering kept the fourth byte");
            continue;
        }
        int kept = keep[channel] > 8 ? 8 : keep[channel];
        // The low 8 - kept bits must be clear: kept 5 gives the mask 7.
        unsigned dropped = (1u << (8 - kept)) - 1;
        fuzzCheck((pixels[at] & dropped) == 0, "dithering left dropped bits set");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // The first input byte picks the routine; the rest shapes the layouts and pixels.
    auto routine = static_cast<Routine>(input.number(0, kRoutineCount - 1));
    if (routine == kDither) {
        fuzzDither(input);
    } else {
        fuzzTransfer(routine, input);
    }
    return 0;
}
