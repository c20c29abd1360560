// The kernels built for NEON, which every aarch64 processor has.
#include "support/image/pixel_transfer/simd.h"

#ifdef POCKETLAUNCH_SIMD_NEON

#define POCKETLAUNCH_KERNEL_TARGET
#include "support/image/pixel_transfer/row_kernels.h"

namespace pocketlaunch::detail {

const RowKernels& neonKernels() {
    static const RowKernels kernels = rowKernels<NeonVectors>(VectorPath::Neon);
    return kernels;
}

}  // namespace pocketlaunch::detail

#endif
