/*
 * Turns a whole TGA file in memory into the plain layout: an 18-byte header, an optional 256-entry
 * 24-bit colour map, then uncompressed pixels. toReadableTga classifies the file by both image
 * type and depth into a PixelKind. It returns nullptr for anything it cannot read or that runs
 * short, returns data itself when the file already has the layout, and otherwise fills a new
 * malloc block. Run-length data is walked once with empty callbacks to check it and again with a
 * PixelWriter to expand it. Header, map and pixels are then written in order, and right-to-left
 * rows are mirrored at the end.
 */
#include "support/image/tga_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Stores the low 16 bits little-endian, the inverse of readTgaWord.
void writeWord(unsigned char* bytes, unsigned value) {
    bytes[0] = static_cast<unsigned char>(value & 0xFF);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

enum class PixelKind { Indexed, Rgb555, Rgb24, Rgb32, GreyAlpha, Unreadable };

// Header fields read by offset: ID length at 0, map type at 1, image type at 2, map fields at 3 to
// 7, width at 12, height at 14, depth at 16 and descriptor at 17.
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

    bool runLengthEncoded() const { return imageType >= 9 && imageType <= 11; }
    // 1 colour-mapped, 2 true colour, 3 grey; 0 for anything else.
    unsigned baseType() const {
        // For example, type 10 gives base 2, while types 0, 4 to 8 and 12 or more give 0.
        unsigned base = runLengthEncoded() ? imageType - 8 : imageType;
        return base >= 1 && base <= 3 ? base : 0;
    }
    unsigned mapEntryBytes() const { return (mapEntryBits + 7) / 8; }
    std::size_t mapBytes() const {
        return hasColorMap ? std::size_t{mapLength} * mapEntryBytes() : 0;
    }
    // Only a map of 256 entries of 24 bits starting at index 0 matches the plain layout and can
    // stay in place.
    bool plainColorMap() const { return mapFirst == 0 && mapLength == 256 && mapEntryBits == 24; }

    // Both type and depth must match: 24-bit grey and 15-bit colour-mapped pictures are
    // Unreadable, while any readable base type with depth 8 is Indexed.
    PixelKind kind() const {
        unsigned base = baseType();
        if (base == 0) return PixelKind::Unreadable;
        // 8-bit pixels index the colour map, or the grey palette without one.
        if (depth == 8) return PixelKind::Indexed;
        if (base == 2 && (depth == 15 || depth == 16)) return PixelKind::Rgb555;
        if (base == 3 && depth == 16) return PixelKind::GreyAlpha;
        if (base == 2 && depth == 24) return PixelKind::Rgb24;
        if (base == 2 && depth == 32) return PixelKind::Rgb32;
        return PixelKind::Unreadable;
    }
};

// Unreadable never reaches this, because toReadableTga returns first; Rgb32 takes the default of
// 4.
unsigned storedPixelBytes(PixelKind kind) {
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

// GreyAlpha gives 32, Rgb555 gives 16 even for 15-bit input, and Indexed gives 8.
unsigned readableDepth(PixelKind kind) {
    return readablePixelBytes(kind) * 8;
}

// Every right-to-left file is copied, because mirroring happens only in the copy.
bool readableInPlace(const TgaHeader& header, PixelKind kind) {
    return header.idLength == 0 && !header.runLengthEncoded() && header.depth != 15 &&
           kind != PixelKind::GreyAlpha && (header.descriptor & kTgaRightToLeft) == 0 &&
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
        // A packet covers (low seven bits) + 1 pixels, cut to the pixels still missing; for
        // example, packet 0x83 is a run of 4.
        std::size_t count = static_cast<std::size_t>(
            std::min<std::uint64_t>((packet & 0x7Fu) + 1u, pixelCount - done));
        bool run = (packet & 0x80) != 0;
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

// Writes pixels forward from destination with no bounds of its own, so the caller sizes the block.
// GreyAlpha widens to grey, grey, grey, alpha, and every other kind is copied as stored.
class PixelWriter {
  public:
    PixelWriter(PixelKind kind, unsigned char* destination)
        : kind_(kind), bytes_(readablePixelBytes(kind)), next_(destination) {}

    void raw(const unsigned char* pixels, std::size_t count) {
        if (kind_ != PixelKind::GreyAlpha) {
            std::memcpy(next_, pixels, count * bytes_);
            next_ += count * bytes_;
            return;
        }
        for (std::size_t i = 0; i < count; ++i, pixels += 2) put(pixels);
    }

    // Writes the pixel once, possibly widened, then copies the written bytes count − 1 more times.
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
    unsigned bytes_;
    unsigned char* next_;
};

// 5-5-5 channels widen by appending zero bits, as the transfers widen them.
void writeMapEntry(const unsigned char* entry, unsigned entryBits, unsigned char* destination) {
    // 15- and 16-bit entries hold blue, green and red in 5-bit fields from bit 0 upward, each
    // shifted up by 3, so 0x1F becomes 0xF8. A 32-bit entry loses its fourth byte.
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
    // Entries land at mapFirst + entry; a first index of 256 or more writes nothing, and entries
    // past index 255 are dropped.
    std::memset(destination, 0, kTgaColorMapSize);
    for (unsigned index = header.mapFirst; index < 256; ++index) {
        unsigned entry = index - header.mapFirst;
        if (entry >= header.mapLength) break;
        writeMapEntry(map + std::size_t{entry} * header.mapEntryBytes(), header.mapEntryBits,
                      destination + 3 * index);
    }
}

// Swaps pixels from both row ends inward; pixelBytes is at most 4, the size of swap, and a width
// of 1 moves nothing.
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

void writeReadableHeader(const TgaHeader& header, const unsigned char* original, PixelKind kind,
                         unsigned char* destination) {
    bool keepsMap = kind == PixelKind::Indexed && header.hasColorMap;
    std::memset(destination, 0, kTgaHeaderSize);
    destination[1] = keepsMap ? 1 : 0;
    // GreyAlpha becomes true colour, while the other kinds keep their base type, so run-length
    // types turn into their plain forms.
    destination[2] =
        static_cast<unsigned char>(kind == PixelKind::GreyAlpha ? 2 : header.baseType());
    if (keepsMap) {
        writeWord(destination + 5, 256);
        destination[7] = 24;
    }
    std::memcpy(destination + 8, original + 8, 8);  // origin, width, height
    destination[16] = static_cast<unsigned char>(readableDepth(kind));
    // The rows are mirrored during decoding, so the right-to-left bit no longer applies.
    unsigned char descriptor = header.descriptor & static_cast<unsigned char>(~kTgaRightToLeft);
    // Sets 8 alpha bits to match the widened 32-bit pixels, and keeps the upper descriptor bits.
    if (kind == PixelKind::GreyAlpha) descriptor = (descriptor & 0xF0) | 8;
    destination[17] = descriptor;
}

}  // namespace

// Returns nullptr on any failure; data itself is never freed or written here.
unsigned char* toReadableTga(unsigned char* data, std::size_t size) {
    if (data == nullptr || size < kTgaHeaderSize) return nullptr;
    TgaHeader header(data);
    PixelKind kind = header.kind();
    if (kind == PixelKind::Unreadable || header.width == 0 || header.height == 0) return nullptr;
    if (kind == PixelKind::Indexed && header.hasColorMap && header.mapLength > 0 &&
        header.mapEntryBits != 15 && header.mapEntryBits != 16 && header.mapEntryBits != 24 &&
        header.mapEntryBits != 32) {
        return nullptr;
    }

    std::size_t mapStart = kTgaHeaderSize + header.idLength;
    std::size_t pixelStart = mapStart + header.mapBytes();
    if (size < pixelStart) return nullptr;
    const unsigned char* stored = data + pixelStart;
    std::size_t available = size - pixelStart;
    // There is no pixel limit here, and the 64-bit product of two 16-bit sizes cannot overflow.
    std::uint64_t pixelCount = std::uint64_t{header.width} * header.height;
    unsigned storedBytes = storedPixelBytes(kind);

    if (header.runLengthEncoded()) {
        auto ignore = [](const unsigned char*, std::size_t) {};
        if (!walkPackets(stored, available, pixelCount, storedBytes, ignore, ignore)) {
            return nullptr;
        }
    } else if (available < pixelCount * storedBytes) {
        return nullptr;
    }
    if (readableInPlace(header, kind)) return data;

    std::size_t mapSize = kind == PixelKind::Indexed && header.hasColorMap ? kTgaColorMapSize : 0;
    std::uint64_t readableSize = kTgaHeaderSize + mapSize + pixelCount * readablePixelBytes(kind);
    // Guards the cast to size_t where size_t is narrower than 64 bits.
    if (readableSize > SIZE_MAX) return nullptr;
    auto* readable =
        static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(readableSize)));
    if (readable == nullptr) return nullptr;

    writeReadableHeader(header, data, kind, readable);
    if (mapSize != 0) writeColorMap(header, data + mapStart, readable + kTgaHeaderSize);
    unsigned char* pixels = readable + kTgaHeaderSize + mapSize;
    PixelWriter writer(kind, pixels);
    if (header.runLengthEncoded()) {
        // The result is not checked, because the same walk already passed above.
        walkPackets(
            stored, available, pixelCount, storedBytes,
            [&](const unsigned char* pixel, std::size_t count) { writer.run(pixel, count); },
            [&](const unsigned char* run, std::size_t count) { writer.raw(run, count); });
    } else {
        writer.raw(stored, static_cast<std::size_t>(pixelCount));
    }
    // Mirroring runs after all pixels are written, reversing each row in place.
    if ((header.descriptor & kTgaRightToLeft) != 0) {
        mirrorRows(pixels, header, readablePixelBytes(kind));
    }
    return readable;
}
