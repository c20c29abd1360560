// Four-component (CMYK) pixels as JPEG files store them, Adobe-inverted: each sample is
// 255 minus the ink.
#pragma once

#include <cstddef>

// The real colour of each pixel as red, green, blue (red = C x K / 255 on the inverted samples,
// and so on): count four-byte pixels into three-byte ones. destination may be ink itself.
void inkToRgb(const unsigned char* ink, unsigned char* destination, std::size_t count);
