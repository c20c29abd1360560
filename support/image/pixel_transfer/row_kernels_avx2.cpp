// The kernels built for AVX2.
#include "support/image/pixel_transfer/simd.h"

#ifdef POCKETLAUNCH_SIMD_AVX2

// Compiles the row_kernels.h templates included below for AVX2; their internal linkage keeps them
// apart from other targets' builds.
#define POCKETLAUNCH_KERNEL_TARGET __attribute__((target("avx2")))
#include "support/image/pixel_transfer/row_kernels.h"

namespace pocketlaunch::detail {

const RowKernels& avx2Kernels() {
    // Built once, on the first call.
    static const RowKernels kernels = rowKernels<Avx2Vectors>(VectorPath::Avx2);
    return kernels;
}

}  // namespace pocketlaunch::detail

#endif
