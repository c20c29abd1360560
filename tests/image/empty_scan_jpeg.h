// JPEG streams made of headers and scans without data, as a hostile file is made: the decoder
// reads every missing byte as zero and walks all the picture's blocks once per scan.
#pragma once

#include "tests/image/image_test_support.h"

struct EmptyScanJpeg {
    int width = 8;
    int height = 8;
    int components = 1;
    bool progressive = true;
    // Arithmetic coding in place of Huffman tables.
    bool arithmetic = false;
    // MCUs between restart markers (none are written: the decoder looks for each one); 0: none.
    int restartInterval = 0;
    // Horizontal and vertical sampling factors of the first component, as the frame header has
    // them; the others have 1 and 1 (0x22: 4:2:0).
    unsigned char firstSampling = 0x11;
    // Progressive: DC scans, each over at most componentsPerScan components, cycling through
    // them.
    int scans = 1;
    int componentsPerScan = 4;

    Bytes bytes() const;
};
