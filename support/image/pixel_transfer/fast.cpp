// Recognises the layouts a fast path serves and drives its row converter over the rows.
#include "support/image/pixel_transfer/fast.h"

#include <optional>

#include "support/image/pixel_transfer/box.h"
#include "support/image/pixel_transfer/packed.h"
#include "support/image/pixel_transfer/palette.h"
#include "support/image/pixel_transfer/shuffle.h"

namespace pocketlaunch::detail {

namespace {

// Three 8-bit channels on whole bytes inside the pixel; a destination's must be distinct, so
// that writing the channel bytes is the same as merging under the keep mask.
template <typename Byte>
std::optional<ByteChannelOrder> byteChannelOrder(const BasicPixelLayout<Byte>& layout,
                                                 bool distinct) {
    // Only 3- and 4-byte pixels are served; the result gives, for channel c, the byte offset
    // within the pixel that holds it.
    if (layout.bytesPerPixel != 3 && layout.bytesPerPixel != 4) return std::nullopt;
    ByteChannelOrder order{layout.bytesPerPixel, {}};
    for (int c = 0; c < 3; ++c) {
        const PixelChannel channel = layout.channels[c];
        // A channel must fill exactly one byte inside the pixel. For example, shift 16 on a 4-byte
        // pixel gives offset 2, while shift 24 on a 3-byte pixel points at byte 3 (24 / 8) and is
        // refused.
        if (channel.bits != 8 || channel.shift < 0 || channel.shift % 8 != 0 ||
            channel.shift / 8 >= layout.bytesPerPixel) {
            return std::nullopt;
        }
        order.offsets[c] = channel.shift / 8;
    }
    const int* o = order.offsets;
    // Only destinations are held to distinct offsets; a source may name one byte for two channels.
    if (distinct && (o[0] == o[1] || o[0] == o[2] || o[1] == o[2])) return std::nullopt;
    return order;
}

// Two-byte pixels whose channels of 1 to 8 bits lie inside the word.
bool packedSixteen(const SourcePixelLayout& layout) {
    if (layout.bytesPerPixel != 2) return false;
    for (const PixelChannel& channel : layout.channels) {
        // A zero-bit channel refuses this path too, as does any channel reaching past bit 15, such
        // as shift 11 with 6 bits.
        if (channel.bits < 1 || channel.shift < 0 || channel.shift + channel.bits > 16) {
            return false;
        }
    }
    return true;
}

// Calls convert(destination row, lowest source pixel of the row's span, box row step) for each
// destination row, with the rows the general walk would take.
template <typename Convert>
void forEachRow(const TransferRequest& request, const TransferWalk& walk, int sourcePixelBytes,
                Convert convert) {
    const PixelLayout& destination = request.destination;
    const SourcePixelLayout& source = request.source;
    // transferFast has already checked that stepX has no fraction, so its integer part is the box
    // width in source pixels.
    const std::int64_t boxWidth = walk.stepX >> 16;
    // A backward walk's boxes end at the row's right edge. For example, source width 10 with 3
    // boxes of 3 gives a span starting at column 1 and ending at column 10.
    const std::int64_t lowestColumn =
        walk.directionX < 0 ? walk.sourceWidth - walk.destinationWidth * boxWidth : 0;
    // This is negative when rows are walked upward, so the converter reaches a box's later rows by
    // adding it each time.
    const std::ptrdiff_t rowStep = walk.directionY * std::ptrdiff_t{source.rowStride};
    const unsigned char* origin =
        source.pixels + walk.startRow * source.rowStride + lowestColumn * sourcePixelBytes;
    std::int64_t rowDistance = 0;
    // rowDistance is 16.16 fixed point. With stepY 0x18000 (1.5), destination rows 0 to 3 read
    // source rows 0, 1, 3 and 4 counted from the start row.
    for (std::int64_t j = 0; j < walk.destinationHeight; ++j, rowDistance += walk.stepY) {
        convert(destination.pixels + j * destination.rowStride,
                origin + (rowDistance >> 16) * rowStep, rowStep);
    }
}

}  // namespace

// The palette, packed 16-bit, byte shuffle and box average paths are tried in that order. The
// first path whose layout fits decides, and if its box does not suit it, the call returns false
// without trying a later path.
bool transferFast(const TransferRequest& request, const TransferWalk& walk) {
    // Columns must map to whole boxes: one source pixel or a whole number of them.
    if (request.channelCount != 3 || walk.stepX < 65536 || (walk.stepX & 0xFFFF) != 0) {
        return false;
    }
    const std::optional<ByteChannelOrder> destination = byteChannelOrder(request.destination, true);
    if (!destination) return false;
    const bool backward = walk.directionX < 0;
    const std::int64_t count = walk.destinationWidth;
    const bool onePixelBox = walk.boxWidth == 1 && walk.boxHeight == 1;

    if (request.palette != nullptr) {
        if (!onePixelBox) return false;
        int highest = 0;
        // A first pass over every row finds the highest index in use; the expander needs it at
        // construction, before the second pass converts.
        forEachRow(request, walk, 1, [&](unsigned char*, const unsigned char* in, auto) {
            const int rowHighest = PaletteExpand::highestIndex(in, count);
            highest = rowHighest > highest ? rowHighest : highest;
        });
        const PaletteExpand rows(request.palette, highest, *destination, backward);
        forEachRow(request, walk, 1, [&](unsigned char* out, const unsigned char* in, auto) {
            rows.convertRow(out, in, count);
        });
        return true;
    }
    const SourcePixelLayout& source = request.source;
    if (packedSixteen(source)) {
        if (!onePixelBox) return false;
        const int bits[3] = {source.channels[0].bits, source.channels[1].bits,
                             source.channels[2].bits};
        const int shifts[3] = {source.channels[0].shift, source.channels[1].shift,
                               source.channels[2].shift};
        const PackedExpand rows(bits, shifts, *destination, backward);
        forEachRow(request, walk, 2, [&](unsigned char* out, const unsigned char* in, auto) {
            rows.convertRow(out, in, count);
        });
        return true;
    }
    const std::optional<ByteChannelOrder> sourceOrder = byteChannelOrder(source, false);
    if (!sourceOrder) return false;
    // Byte-channel sources reach the box average only when the box covers more than one pixel.
    if (onePixelBox) {
        const ByteShuffle rows(*sourceOrder, *destination, backward);
        forEachRow(request, walk, source.bytesPerPixel,
                   [&](unsigned char* out, const unsigned char* in, auto) {
                       rows.convertRow(out, in, count);
                   });
        return true;
    }
    // A reciprocal of 0 marks a box too large for the truncated multiply, and this path has no
    // division to fall back on. Boxes wider than BoxAverage allows for this pixel size also go to
    // the general walk.
    if (walk.reciprocal == 0 || walk.boxWidth > BoxAverage::maxBoxWidth(source.bytesPerPixel)) {
        return false;
    }
    const BoxAverage rows({*sourceOrder, *destination, backward, static_cast<int>(walk.boxWidth),
                           static_cast<int>(walk.boxHeight), walk.reciprocal});
    // Only this path uses rowStep, since only a box reads more than one source row per destination
    // row.
    forEachRow(request, walk, source.bytesPerPixel,
               [&](unsigned char* out, const unsigned char* in, std::ptrdiff_t rowStep) {
                   rows.averageRow(out, in, rowStep, count);
               });
    return true;
}

}  // namespace pocketlaunch::detail
