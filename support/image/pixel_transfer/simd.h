// Run-time choice of the x86 vector paths; every other machine takes the portable loops.
#pragma once

// A byte shuffle index that yields 0.
constexpr unsigned char kShuffleZero = 0x80;

#if defined(__x86_64__) || defined(__i386__)
#define POCKETLAUNCH_X86_SIMD 1
#include <immintrin.h>
#define POCKETLAUNCH_TARGET_SSSE3 __attribute__((target("ssse3")))

inline bool ssse3Available() {
    static const bool available = __builtin_cpu_supports("ssse3");
    return available;
}
#endif
