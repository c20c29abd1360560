// JPEG streams made of headers and scans without data, as a hostile file is made: the decoder
// reads every missing byte as zero and walks all the picture's blocks once per scan.
#pragma once

#include "image_test_support.h"

struct EmptyScanJpeg {
    int width = 8;
    int height = 8;
    int components = 1;
    bool progressive = true;
    // Progressive: DC scans, each over at most four components, cycling through them.
    int scans = 1;

    Bytes bytes() const;
};
