/*
 * Builds a JPEG stream from the EmptyScanJpeg settings: a start marker, one quantisation table, a
 * frame header, Huffman tables unless arithmetic coding is set, an optional restart interval, scan
 * headers with no coded data after them, and the end marker. addSegment frames each segment, and
 * scanHeader gives each start-of-scan body.
 */
#include "tests/image/empty_scan_jpeg.h"

#include <algorithm>

namespace {

void addSegment(Bytes& out, unsigned char marker, const Bytes& body) {
    // The length counts its own two bytes but not the marker: a 65-byte body is written as 0x00
    // 0x43, which is 67.
    std::size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<unsigned char>(length >> 8),
                           static_cast<unsigned char>(length & 0xFF)});
    out.insert(out.end(), body.begin(), body.end());
}

// One scan over components first .. first + count - 1, Ss..Se, no successive approximation.
Bytes scanHeader(int first, int count, int spectralEnd) {
    Bytes body = {static_cast<unsigned char>(count)};
    for (int c = first; c < first + count; ++c)
        body.insert(body.end(), {static_cast<unsigned char>(c + 1), 0x00});
    // Spectral start 0, then the given end, then 0 for successive approximation: progressive scans
    // pass 0 (DC only) and baseline scans pass 63.
    body.insert(body.end(), {0, static_cast<unsigned char>(spectralEnd), 0});
    return body;
}

}  // namespace

Bytes EmptyScanJpeg::bytes() const {
    Bytes out = {0xFF, 0xD8};
    // Byte 0 holds precision 0 and table 0, followed by 64 quantisation values of 1.
    Bytes quantisation(65, 1);
    quantisation[0] = 0;
    addSegment(out, 0xDB, quantisation);
    // The sample precision is 8, height and width are big-endian 16-bit values, then the component
    // count.
    Bytes frame = {8,
                   static_cast<unsigned char>(height >> 8),
                   static_cast<unsigned char>(height & 0xFF),
                   static_cast<unsigned char>(width >> 8),
                   static_cast<unsigned char>(width & 0xFF),
                   static_cast<unsigned char>(components)};
    for (int c = 0; c < components; ++c)
        frame.insert(frame.end(), {static_cast<unsigned char>(c + 1),
                                   static_cast<unsigned char>(c == 0 ? firstSampling : 0x11), 0});
    // Frame types: baseline, progressive, and their arithmetic-coded forms.
    unsigned char frameMarker =
        progressive ? (arithmetic ? 0xCA : 0xC2) : (arithmetic ? 0xC9 : 0xC0);
    addSegment(out, frameMarker, frame);
    // DC and AC table 0: a single one-bit code for symbol 0, so zero bits decode as nothing.
    // Arithmetic coding needs no tables: the default conditioning serves.
    for (unsigned char table : {0x00, 0x10}) {
        if (arithmetic) continue;
        Bytes huffman(18, 0);
        huffman[0] = table;
        // Byte 0 is the table class and id, bytes 1 to 16 count the codes of each length, one code
        // of length 1 here, and byte 17, left 0, is its symbol.
        huffman[1] = 1;
        addSegment(out, 0xC4, huffman);
    }
    if (restartInterval != 0) {
        addSegment(out, 0xDD,
                   {static_cast<unsigned char>(restartInterval >> 8),
                    static_cast<unsigned char>(restartInterval & 0xFF)});
    }
    if (!progressive) {
        // A baseline stream gets a single scan over at most componentsPerScan components, with the
        // full spectral range.
        addSegment(out, 0xDA, scanHeader(0, std::min(components, componentsPerScan), 63));
    } else {
        for (int scan = 0, first = 0; scan < scans; ++scan) {
            int count = std::min(components - first, componentsPerScan);
            addSegment(out, 0xDA, scanHeader(first, count, 0));
            // After the last component the next scan starts at the first again: with 3 components
            // and componentsPerScan 2 the scans cover 0-1, then 2, then 0-1, and so on.
            first = first + count == components ? 0 : first + count;
        }
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}
