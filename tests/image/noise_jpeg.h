// JPEG files of noise, the densest coded data there is: every coefficient of every block holds
// random bits, so decoding costs what the coded bytes cost.
#pragma once

#include "tests/image/image_test_support.h"
#include "tests/support/jpeg_writer.h"

// The picture settings asks for, at quality 100 (every coefficient kept), with noise in its
// top noiseRows rows and mid grey below.
Bytes noiseJpeg(JpegSettings settings, int noiseRows);
