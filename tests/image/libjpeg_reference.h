// libjpeg's own decode of a whole buffer through its own memory source, default parameters:
// what JpegImage must deliver.
#pragma once

#include "tests/image/image_test_support.h"

struct LibjpegDecode {
    bool decoded = false;
    int width = 0;
    int height = 0;
    int components = 0;
    long warnings = 0;
    Bytes samples;
};

LibjpegDecode decodeWithLibjpeg(const Bytes& file);
