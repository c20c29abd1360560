// Four-component (CMYK) pixels as JPEG files store them: Adobe's files (those with its marker)
// hold each sample as 255 minus the ink, other files the ink itself.
#pragma once

#include <cstddef>

namespace pocketlaunch::detail {

enum class InkSamples { AdobeInverted, Plain };

// The real colour of each pixel as red, green, blue: count four-byte pixels into three-byte
// ones (red = C x K / 255 on inverted samples, (255 - C) x (255 - K) / 255 on plain ones, and
// so on). destination may be ink itself.
void inkToRgb(const unsigned char* ink, unsigned char* destination, std::size_t count,
              InkSamples samples);

}  // namespace pocketlaunch::detail
