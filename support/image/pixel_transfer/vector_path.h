// The vector kernels the fast paths run: those of the best instruction set the processor has,
// or of a lower one asked for, so that every path can be checked on one machine. The environment
// variable POCKETLAUNCH_VECTOR_PATH (avx512vbmi, avx2, ssse3, neon or portable), read once, caps
// the choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/image/pixel_transfer/box.h"
#include "support/image/pixel_transfer/rows.h"

namespace pocketlaunch::detail {

enum class VectorPath { Portable, Ssse3, Avx2, Avx512Vbmi, Neon };

// The kernels of one instruction set. Each converts part of a row exactly as the portable loops
// would and leaves the rest to them.
struct RowKernels {
    VectorPath path;
    PixelSpan (*shuffle)(const ShuffleOrder& order, unsigned char* destination,
                         const unsigned char* source, std::int64_t count);
    // The pixels [0, returned) of the row.
    std::int64_t (*expandPacked)(const PackedOrder& order, unsigned char* destination,
                                 const unsigned char* source, std::int64_t count);
    // The whole row; only boxes of at most 257 pixels.
    void (*averageBoxes)(const BoxShape& shape, unsigned char* destination,
                         const unsigned char* source, std::ptrdiff_t rowStep, std::int64_t count);
    // The whole row, into a 3-byte destination; null where a table look-up a pixel is faster.
    void (*expandPalette)(const PaletteTable& table, unsigned char* destination,
                          const unsigned char* source, std::int64_t count);
};

// The kernels in use, or null for the portable loops.
const RowKernels* vectorKernels();

VectorPath activeVectorPath();
const char* vectorPathName(VectorPath path);
// Every path this processor can run, best first; portable is always last.
std::vector<VectorPath> availableVectorPaths();
// Switches to `path` if the processor can run it (for tests and benchmarks; not thread-safe
// against running transfers).
bool useVectorPath(VectorPath path);

// The kernels each instruction set's file builds.
const RowKernels& ssse3Kernels();
const RowKernels& avx2Kernels();
const RowKernels& avx512VbmiKernels();
const RowKernels& neonKernels();

}  // namespace pocketlaunch::detail
