/*
 * Checks a whole TGA file held in memory against its own header and, when the file is not already
 * in the plain layout, builds a new malloc block that holds it in that layout. toReadableTga
 * parses the 18 header bytes into TgaHeader and classifies the pixels by depth into a PixelKind.
 * It rejects the file with a TgaFailure as soon as the header, ID field, map or pixel data runs
 * short, before anything is allocated. Run-length data is walked twice through walkPackets: once
 * with do-nothing callbacks to prove it is complete, then with a PixelWriter that expands it.
 * Header, colour map and pixels are written into the block in that order, and right-to-left rows
 * are mirrored last, once every pixel is in place.
 */
#include "support/image/tga_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/image/address_space.h"
#include "support/image/image.h"

namespace pocketlaunch::detail {

namespace {

// Stores the low 16 bits little-endian, the order readTgaWord reads them back in; for example 256
// becomes the bytes 0x00, 0x01.
void writeWord(unsigned char* bytes, unsigned value) {
    bytes[0] = static_cast<unsigned char>(value & 0xFF);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

// Other: a depth the copying operations skip. Its bytes are kept as stored.
enum class PixelKind { Indexed, Rgb555, Rgb24, Rgb32, GreyAlpha, Other };

// Header fields read once by offset: ID length at 0, colour-map type at 1, image type at 2, map
// first index, length and entry bits at 3 to 7, width at 12, height at 14, depth at 16 and
// descriptor at 17. The origin at 8 to 11 is not parsed and is copied raw by writeReadableHeader.
struct TgaHeader {
    unsigned idLength;
    bool hasColorMap;
    unsigned imageType;
    unsigned mapFirst;
    unsigned mapLength;
    unsigned mapEntryBits;
    unsigned width;
    unsigned height;
    unsigned depth;
    unsigned char descriptor;

    explicit TgaHeader(const unsigned char* bytes)
        : idLength(bytes[0]),
          hasColorMap((bytes[1] & 1) != 0),
          imageType(bytes[2]),
          mapFirst(readTgaWord(bytes + 3)),
          mapLength(readTgaWord(bytes + 5)),
          mapEntryBits(bytes[7]),
          width(readTgaWord(bytes + 12)),
          height(readTgaWord(bytes + 14)),
          depth(bytes[16]),
          descriptor(bytes[17]) {}

    // Types 9, 10 and 11 are the run-length forms, and only these go through walkPackets.
    bool runLengthEncoded() const { return imageType >= 9 && imageType <= 11; }
    bool grey() const { return imageType == 3 || imageType == 11; }
    // Rounds entry bits up to whole bytes: 15 or 16 bits give 2, 24 give 3 and 32 give 4.
    unsigned mapEntryBytes() const { return (mapEntryBits + 7) / 8; }
    // These are the bytes between the ID field and the pixels. They are zero when bit 0 of the
    // colour-map type is clear, whatever length the header claims. For example, 256 entries of 16
    // bits take 512 bytes.
    std::size_t mapBytes() const {
        return hasColorMap ? std::size_t{mapLength} * mapEntryBytes() : 0;
    }
    // Only this map matches the plain layout: 256 entries of 24 bits starting at index 0, so its
    // bytes can stay where they are.
    bool plainColorMap() const { return mapFirst == 0 && mapLength == 256 && mapEntryBits == 24; }
    // The product is 64-bit, so 65535 × 65535 cannot wrap.
    std::uint64_t pixelCount() const { return std::uint64_t{width} * height; }

    // The depth decides how pixels are read; the image type only tells 16-bit grey with alpha
    // from 5-5-5 colour, and run-length data from plain.
    PixelKind kind() const {
        switch (depth) {
            case 8:
                return PixelKind::Indexed;  // the colour map, or the grey palette without one
            case 15:
                return PixelKind::Rgb555;
            case 16:
                return grey() ? PixelKind::GreyAlpha : PixelKind::Rgb555;
            case 24:
                return PixelKind::Rgb24;
            case 32:
                return PixelKind::Rgb32;
            default:
                return PixelKind::Other;
        }
    }

    // The type byte of the plain layout the picture is decoded into.
    unsigned char readableType(PixelKind kind) const {
        // Other keeps the file's own type byte because its bytes are copied unchanged. 8-bit
        // pixels become type 1 with a map and type 3 without one, and every other kind becomes
        // true colour.
        if (kind == PixelKind::Other) return static_cast<unsigned char>(imageType);
        if (kind == PixelKind::Indexed) return hasColorMap ? 1 : 3;
        return 2;
    }
};

// Bytes of one stored pixel of a kind the copying operations read.
unsigned storedPixelBytes(PixelKind kind) {
    // Rgb32 falls to the default of 4, and so does Other, whose byte counts come from
    // storedDataBytes instead.
    switch (kind) {
        case PixelKind::Indexed:
            return 1;
        case PixelKind::Rgb555:
        case PixelKind::GreyAlpha:
            return 2;
        case PixelKind::Rgb24:
            return 3;
        default:
            return 4;
    }
}

// Grey with alpha becomes a 32-bit picture; every other kind keeps its bytes.
unsigned readablePixelBytes(PixelKind kind) {
    return kind == PixelKind::GreyAlpha ? 4 : storedPixelBytes(kind);
}

// Pixel bytes an uncompressed picture needs. Other depths need at least a byte a pixel too,
// since copyRows reads rows of width bytes whatever the depth.
std::uint64_t storedDataBytes(const TgaHeader& header, PixelKind kind) {
    std::uint64_t pixels = header.pixelCount();
    if (kind != PixelKind::Other) return pixels * storedPixelBytes(kind);
    // For example, 10 pixels of depth 4 need max(10, (40 + 7) / 8 = 5) = 10 bytes, and 10 pixels
    // of depth 48 need (480 + 7) / 8 = 60 bytes.
    return std::max(pixels, (pixels * header.depth + 7) / 8);
}

// Gives the size of the pixel part of the decoded block. Other is copied byte for byte, so it
// needs exactly what it stores, while GreyAlpha grows from 2 to 4 bytes a pixel.
std::uint64_t readableDataBytes(const TgaHeader& header, PixelKind kind) {
    if (kind == PixelKind::Other) return storedDataBytes(header, kind);
    return header.pixelCount() * readablePixelBytes(kind);
}

// True when toReadableTga can hand back data itself. That needs no ID field, no run-length data,
// no 15-bit pixels, no grey-alpha widening, no mirroring, and either no map or the plain one. The
// right-to-left bit on an Other picture does not force a copy, because those rows are never
// mirrored.
bool readableInPlace(const TgaHeader& header, PixelKind kind) {
    bool mirrored = (header.descriptor & kTgaRightToLeft) != 0 && kind != PixelKind::Other;
    return header.idLength == 0 && !header.runLengthEncoded() && header.depth != 15 &&
           kind != PixelKind::GreyAlpha && !mirrored &&
           (!header.hasColorMap || header.plainColorMap());
}

// Walks run-length packets until pixelCount pixels are covered, never reading past available
// bytes: onRun(pixel, count) for a run packet, onRaw(pixels, count) for a raw one. A packet that
// runs past the last pixel is cut there. False when the data ends first.
template <typename OnRun, typename OnRaw>
bool walkPackets(const unsigned char* data, std::size_t available, std::uint64_t pixelCount,
                 unsigned pixelBytes, OnRun onRun, OnRaw onRaw) {
    // at is the read offset into data, and done counts the pixels covered so far.
    std::size_t at = 0;
    for (std::uint64_t done = 0; done < pixelCount;) {
        if (at >= available) return false;
        unsigned char packet = data[at++];
        // The low seven bits hold the count minus one, so a packet covers 1 to 128 pixels; for
        // example, packet 0x83 is a run of 4. The min cuts the last packet down to the pixels
        // still missing.
        std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>((packet & 0x7Fu) + 1u, pixelCount - done));
        bool run = (packet & 0x80) != 0;
        // A run packet stores one pixel to repeat, while a raw packet stores count pixels.
        std::size_t bytes = run ? pixelBytes : count * pixelBytes;
        // at never exceeds available at this point, so the subtraction cannot wrap.
        if (available - at < bytes) return false;
        if (run) {
            onRun(data + at, count);
        } else {
            onRaw(data + at, count);
        }
        at += bytes;
        done += count;
    }
    return true;
}

// Writes decoded pixels to a block and advances next_ as it goes; it keeps no bounds, so the
// caller must size the block for the whole picture. GreyAlpha pixels widen from grey, alpha to
// grey, grey, grey, alpha, and every other kind is copied as stored.
class PixelWriter {
  public:
    PixelWriter(PixelKind kind, unsigned char* destination)
        : kind_(kind), bytes_(readablePixelBytes(kind)), next_(destination) {}

    // Non-grey pixels keep their size, so a whole raw packet is a single memcpy of count × bytes_.
    void raw(const unsigned char* pixels, std::size_t count) {
        if (kind_ != PixelKind::GreyAlpha) {
            std::memcpy(next_, pixels, count * bytes_);
            next_ += count * bytes_;
            return;
        }
        for (std::size_t i = 0; i < count; ++i, pixels += 2) put(pixels);
    }

    // Writes the pixel once through put, which may widen it, then copies that written pixel count
    // − 1 more times. For example, a run of 3 of the grey-alpha pixel 0x40, 0xFF leaves 40 40 40
    // FF three times over.
    void run(const unsigned char* pixel, std::size_t count) {
        unsigned char* first = next_;
        put(pixel);
        for (std::size_t i = 1; i < count; ++i, next_ += bytes_) std::memcpy(next_, first, bytes_);
    }

  private:
    void put(const unsigned char* pixel) {
        if (kind_ == PixelKind::GreyAlpha) {
            next_[0] = next_[1] = next_[2] = pixel[0];
            next_[3] = pixel[1];
        } else {
            std::memcpy(next_, pixel, bytes_);
        }
        next_ += bytes_;
    }

    PixelKind kind_;
    // The bytes a pixel takes in the destination: 4 for GreyAlpha.
    unsigned bytes_;
    // The next destination byte; both raw and run advance it.
    unsigned char* next_;
};

// 5-5-5 channels widen by appending zero bits, as the transfers widen them.
void writeMapEntry(const unsigned char* entry, unsigned entryBits, unsigned char* destination) {
    // 15- and 16-bit entries hold blue in bits 0 to 4, green in 5 to 9 and red in 10 to 14, each
    // shifted up by 3, so 0x1F becomes 0xF8. A 24-bit entry is copied as is, and a 32-bit entry
    // loses its fourth byte.
    if (entryBits == 15 || entryBits == 16) {
        unsigned value = readTgaWord(entry);
        destination[0] = static_cast<unsigned char>((value & 0x1F) << 3);
        destination[1] = static_cast<unsigned char>(((value >> 5) & 0x1F) << 3);
        destination[2] = static_cast<unsigned char>(((value >> 10) & 0x1F) << 3);
    } else {
        std::memcpy(destination, entry, 3);
    }
}

// Indices below the map's first index or past its end get black.
void writeColorMap(const TgaHeader& header, const unsigned char* map, unsigned char* destination) {
    // The loop starts at mapFirst, so a first index of 256 or more leaves the whole map black, and
    // entries that would land beyond index 255 are dropped. For example, mapFirst 10 with length 4
    // fills indices 10 to 13.
    std::memset(destination, 0, kTgaColorMapSize);
    for (unsigned index = header.mapFirst; index < 256; ++index) {
        unsigned entry = index - header.mapFirst;
        if (entry >= header.mapLength) break;
        writeMapEntry(map + std::size_t{entry} * header.mapEntryBytes(), header.mapEntryBits,
                      destination + 3 * index);
    }
}

// Reverses each row in place by swapping pixels from both ends inward; pixelBytes is at most 4,
// the size of swap. A width of 1 gives right 0, so nothing moves.
void mirrorRows(unsigned char* pixels, const TgaHeader& header, unsigned pixelBytes) {
    std::size_t rowBytes = std::size_t{header.width} * pixelBytes;
    unsigned char swap[4];
    for (unsigned y = 0; y < header.height; ++y) {
        unsigned char* row = pixels + y * rowBytes;
        for (unsigned left = 0, right = header.width - 1; left < right; ++left, --right) {
            std::memcpy(swap, row + left * pixelBytes, pixelBytes);
            std::memcpy(row + left * pixelBytes, row + right * pixelBytes, pixelBytes);
            std::memcpy(row + right * pixelBytes, swap, pixelBytes);
        }
    }
}

// Builds the 18-byte header of the decoded block: ID length 0, a map of 256 entries of 24 bits
// only for indexed pictures that had one, and the original origin, width and height.
void writeReadableHeader(const TgaHeader& header, const unsigned char* original, PixelKind kind,
                         unsigned char* destination) {
    bool keepsMap = kind == PixelKind::Indexed && header.hasColorMap;
    std::memset(destination, 0, kTgaHeaderSize);
    destination[1] = keepsMap ? 1 : 0;
    destination[2] = header.readableType(kind);
    if (keepsMap) {
        writeWord(destination + 5, 256);
        destination[7] = 24;
    }
    std::memcpy(destination + 8, original + 8, 8);  // origin, width, height
    // Other keeps its stored depth because its bytes are copied unchanged, while GreyAlpha becomes
    // 32.
    destination[16] = kind == PixelKind::Other
                          ? static_cast<unsigned char>(header.depth)
                          : static_cast<unsigned char>(readablePixelBytes(kind) * 8);
    unsigned char descriptor = header.descriptor;
    // Rows of the readable kinds are mirrored during decoding, so their right-to-left bit is
    // cleared; Other keeps it.
    if (kind != PixelKind::Other) descriptor &= static_cast<unsigned char>(~kTgaRightToLeft);
    // Keeps the upper descriptor bits and sets 8 alpha bits, to match the widened 32-bit pixels.
    if (kind == PixelKind::GreyAlpha) descriptor = (descriptor & 0xF0) | 8;
    destination[17] = descriptor;
}

}  // namespace

// Every check returns before anything is allocated, and *readable stays null on every failure.
TgaFailure toReadableTga(unsigned char* data, std::size_t size, unsigned char** readable) {
    *readable = nullptr;
    if (data == nullptr || size < kTgaHeaderSize) return TgaFailure::HeaderCut;
    TgaHeader header(data);
    PixelKind kind = header.kind();
    if (header.width == 0 || header.height == 0) return TgaFailure::EmptyPicture;
    // Checked before any size is derived, so the later products of pixelCount stay within
    // imagePixelLimit().
    if (header.pixelCount() > imagePixelLimit()) return TgaFailure::TooManyPixels;
    // Only indexed pictures convert the map. The maps of other kinds are only skipped over through
    // mapBytes. A zero-length map passes whatever its entry size is.
    if (kind == PixelKind::Indexed && header.hasColorMap && header.mapLength > 0 &&
        header.mapEntryBits != 15 && header.mapEntryBits != 16 && header.mapEntryBits != 24 &&
        header.mapEntryBits != 32) {
        return TgaFailure::MapEntriesUnusable;
    }

    // The ID field follows the header and the colour map follows the ID field; the pixels come
    // after both.
    std::size_t mapStart = kTgaHeaderSize + header.idLength;
    std::size_t pixelStart = mapStart + header.mapBytes();
    if (size < pixelStart) return TgaFailure::MapCut;
    const unsigned char* stored = data + pixelStart;
    std::size_t available = size - pixelStart;
    std::uint64_t pixelCount = header.pixelCount();
    unsigned storedBytes = storedPixelBytes(kind);

    // The run-length data is walked in full before anything is allocated, which is why the second
    // walk during decoding can go unchecked.
    if (header.runLengthEncoded()) {
        if (kind == PixelKind::Other) return TgaFailure::RunLengthDepth;
        auto ignore = [](const unsigned char*, std::size_t) {};
        if (!walkPackets(stored, available, pixelCount, storedBytes, ignore, ignore)) {
            return TgaFailure::RunLengthCut;
        }
    } else if (available < storedDataBytes(header, kind)) {
        return TgaFailure::PixelsCut;
    }
    if (readableInPlace(header, kind)) {
        *readable = data;
        return TgaFailure::None;
    }

    // The decoded map is always the full 768 bytes, whatever length the file's own map has.
    std::size_t mapSize = kind == PixelKind::Indexed && header.hasColorMap ? kTgaColorMapSize : 0;
    std::uint64_t readableSize = kTgaHeaderSize + mapSize + readableDataBytes(header, kind);
    // readableSize is 64-bit, so it is checked before the narrowing cast to size_t.
    if (!fitsTheAddressSpace(readableSize)) return TgaFailure::NoMemory;
    auto* decoded =
        static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(readableSize)));
    if (decoded == nullptr) return TgaFailure::NoMemory;

    writeReadableHeader(header, data, kind, decoded);
    if (mapSize != 0) writeColorMap(header, data + mapStart, decoded + kTgaHeaderSize);
    unsigned char* pixels = decoded + kTgaHeaderSize + mapSize;
    // Other is copied unchanged here; run-length Other never gets this far, because that case
    // returned RunLengthDepth.
    if (kind == PixelKind::Other) {
        std::memcpy(pixels, stored, static_cast<std::size_t>(storedDataBytes(header, kind)));
    } else if (header.runLengthEncoded()) {
        PixelWriter writer(kind, pixels);
        walkPackets(
            stored, available, pixelCount, storedBytes,
            [&](const unsigned char* pixel, std::size_t count) { writer.run(pixel, count); },
            [&](const unsigned char* run, std::size_t count) { writer.raw(run, count); });
    } else {
        // Uncompressed pixels are written as one raw packet covering the whole picture.
        PixelWriter(kind, pixels).raw(stored, static_cast<std::size_t>(pixelCount));
    }
    // PixelWriter fills rows in stored order, and each row is then reversed in place.
    if (kind != PixelKind::Other && (header.descriptor & kTgaRightToLeft) != 0) {
        mirrorRows(pixels, header, readablePixelBytes(kind));
    }
    *readable = decoded;
    return TgaFailure::None;
}

}  // namespace pocketlaunch::detail
