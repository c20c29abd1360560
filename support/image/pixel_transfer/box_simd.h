// The box downscale in vector registers, built where the machine has them (POCKETLAUNCH_SIMD).
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/image/pixel_transfer/box.h"

namespace pocketlaunch::detail {

// Whether the vector path can average these boxes: it sums up to 257 pixels in 16-bit lanes.
bool boxVectorFits(const BoxShape& shape);

// Averages one row of boxes as BoxAverage::averageRow does; only where boxVectorFits.
void averageBoxRowVector(const BoxShape& shape, unsigned char* destination,
                         const unsigned char* source, std::ptrdiff_t rowStep, std::int64_t count);

}  // namespace pocketlaunch::detail
