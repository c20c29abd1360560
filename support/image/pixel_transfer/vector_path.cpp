// Picks the vector kernels once, from what the processor has and what the environment asks.
#include "support/image/pixel_transfer/vector_path.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "support/image/pixel_transfer/simd.h"

namespace pocketlaunch::detail {

namespace {

// Portable needs nothing, so it always passes. An x86 path is asked of the processor at run time.
// The AVX-512 VBMI path also demands AVX2, because its kernels run AVX2's where VBMI does not pay.
// NEON passes whenever it is built in. Any path not compiled into this build reaches the default
// and fails.
bool processorRuns(VectorPath path) {
    switch (path) {
        case VectorPath::Portable:
            return true;
#ifdef POCKETLAUNCH_SIMD_X86
        case VectorPath::Ssse3:
            return __builtin_cpu_supports("ssse3");
#ifdef POCKETLAUNCH_SIMD_AVX2
        case VectorPath::Avx2:
            return __builtin_cpu_supports("avx2");
#endif
#ifdef POCKETLAUNCH_SIMD_AVX512VBMI
        case VectorPath::Avx512Vbmi:
            return __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2");
#endif
#endif
#ifdef POCKETLAUNCH_SIMD_NEON
        case VectorPath::Neon:
            return true;
#endif
        default:
            return false;
    }
}

// Ordered best to worst for both startingPath and availableVectorPaths. Only one family is ever
// compiled in, so the others fail processorRuns and are skipped. Portable is last and always runs,
// so a walk of this list always ends with a path.
constexpr VectorPath kBestFirst[] = {VectorPath::Avx512Vbmi, VectorPath::Avx2, VectorPath::Neon,
                                     VectorPath::Ssse3, VectorPath::Portable};

// The best path the processor runs, at most the one the environment names.
VectorPath startingPath() {
    const char* asked = std::getenv("POCKETLAUNCH_VECTOR_PATH");
    // An unset or empty variable allows every path from the start.
    bool allowed = asked == nullptr || *asked == '\0';
    for (const VectorPath path : kBestFirst) {
        // Once the named path is reached, it and every path after it stay allowed. For example,
        // "avx2" on a processor without AVX2 skips Avx512Vbmi, finds Avx2 unsupported and settles
        // on Ssse3. An unknown name never matches and falls through to Portable.
        allowed = allowed || std::strcmp(asked, vectorPathName(path)) == 0;
        if (allowed && processorRuns(path)) return path;
    }
    return VectorPath::Portable;
}

std::atomic<VectorPath>& chosenPath() {
    // Set once on first use, so the environment is read once. It is atomic so that useVectorPath's
    // store does not race the loads.
    static std::atomic<VectorPath> path{startingPath()};
    return path;
}

}  // namespace

const RowKernels* vectorKernels() {
    // Portable, and any path not built here, gives null, which sends callers to the portable
    // loops.
    switch (chosenPath().load(std::memory_order_relaxed)) {
#ifdef POCKETLAUNCH_SIMD_X86
        case VectorPath::Ssse3:
            return &ssse3Kernels();
#ifdef POCKETLAUNCH_SIMD_AVX2
        case VectorPath::Avx2:
            return &avx2Kernels();
#endif
#ifdef POCKETLAUNCH_SIMD_AVX512VBMI
        case VectorPath::Avx512Vbmi:
            return &avx512VbmiKernels();
#endif
#endif
#ifdef POCKETLAUNCH_SIMD_NEON
        case VectorPath::Neon:
            return &neonKernels();
#endif
        default:
            return nullptr;
    }
}

VectorPath activeVectorPath() {
    return chosenPath().load(std::memory_order_relaxed);
}

const char* vectorPathName(VectorPath path) {
    switch (path) {
        case VectorPath::Ssse3:
            return "ssse3";
        case VectorPath::Avx2:
            return "avx2";
        case VectorPath::Avx512Vbmi:
            return "avx512vbmi";
        case VectorPath::Neon:
            return "neon";
        default:
            return "portable";
    }
}

std::vector<VectorPath> availableVectorPaths() {
    std::vector<VectorPath> paths;
    for (const VectorPath path : kBestFirst) {
        if (processorRuns(path)) paths.push_back(path);
    }
    return paths;
}

bool useVectorPath(VectorPath path) {
    // A path the processor lacks is refused and the current choice is kept. The environment cap
    // does not apply here.
    if (!processorRuns(path)) return false;
    chosenPath().store(path, std::memory_order_relaxed);
    return true;
}

}  // namespace pocketlaunch::detail
