// The kernels built for SSSE3.
#include "support/image/pixel_transfer/simd.h"

#ifdef POCKETLAUNCH_SIMD_X86

// Compiles the row_kernels.h templates included below for SSSE3; their internal linkage keeps them
// apart from other targets' builds.
#define POCKETLAUNCH_KERNEL_TARGET __attribute__((target("ssse3")))
#include "support/image/pixel_transfer/row_kernels.h"

namespace pocketlaunch::detail {

const RowKernels& ssse3Kernels() {
    // Built once, on the first call.
    static const RowKernels kernels = rowKernels<Ssse3Vectors>(VectorPath::Ssse3);
    return kernels;
}

}  // namespace pocketlaunch::detail

#endif
