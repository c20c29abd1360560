// The vector paths: SSSE3 on x86, chosen at run time, and NEON on aarch64, where every processor
// has it. Every other machine takes the portable loops. The paths are written once, against the
// few 16-byte operations below, which map to one or two instructions on either machine.
#pragma once

#include <cstdint>
#include <cstring>

// POCKETLAUNCH_PORTABLE_ONLY builds the portable loops alone, to compare the vector paths with.
#if defined(POCKETLAUNCH_PORTABLE_ONLY)
#elif defined(__x86_64__) || defined(__i386__)
#define POCKETLAUNCH_SIMD 1
#define POCKETLAUNCH_SIMD_X86 1
#include <immintrin.h>
#define POCKETLAUNCH_TARGET_SIMD __attribute__((target("ssse3")))
#elif defined(__aarch64__)
#define POCKETLAUNCH_SIMD 1
#define POCKETLAUNCH_SIMD_NEON 1
#include <arm_neon.h>
#define POCKETLAUNCH_TARGET_SIMD
#endif

namespace pocketlaunch::detail {

// A byte shuffle index that yields 0.
constexpr unsigned char kShuffleZero = 0x80;

#ifdef POCKETLAUNCH_SIMD_X86

using Vector = __m128i;

inline bool vectorPathsAvailable() {
    static const bool available = __builtin_cpu_supports("ssse3");
    return available;
}

POCKETLAUNCH_TARGET_SIMD inline Vector load16(const void* bytes) {
    return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}
// Eight bytes into the low half; the high half is zero.
POCKETLAUNCH_TARGET_SIMD inline Vector load8(const void* bytes) {
    return _mm_loadl_epi64(static_cast<const __m128i*>(bytes));
}
// Exactly twelve bytes; the last four lanes are zero.
POCKETLAUNCH_TARGET_SIMD inline Vector load12(const unsigned char* bytes) {
    std::int32_t last;
    std::memcpy(&last, bytes + 8, sizeof last);
    return _mm_unpacklo_epi64(load8(bytes), _mm_cvtsi32_si128(last));
}
POCKETLAUNCH_TARGET_SIMD inline void store16(void* bytes, Vector v) {
    _mm_storeu_si128(static_cast<__m128i*>(bytes), v);
}
POCKETLAUNCH_TARGET_SIMD inline void store8(void* bytes, Vector v) {
    _mm_storel_epi64(static_cast<__m128i*>(bytes), v);
}
POCKETLAUNCH_TARGET_SIMD inline void store12(unsigned char* bytes, Vector v) {
    store8(bytes, v);
    const std::int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
    std::memcpy(bytes + 8, &last, sizeof last);
}
POCKETLAUNCH_TARGET_SIMD inline Vector zeroVector() {
    return _mm_setzero_si128();
}
POCKETLAUNCH_TARGET_SIMD inline Vector bitAnd(Vector a, Vector b) {
    return _mm_and_si128(a, b);
}
POCKETLAUNCH_TARGET_SIMD inline Vector bitOr(Vector a, Vector b) {
    return _mm_or_si128(a, b);
}
// Lane i takes byte order[i] of v, or 0 where order[i] is kShuffleZero.
POCKETLAUNCH_TARGET_SIMD inline Vector shuffleBytes(Vector v, Vector order) {
    return _mm_shuffle_epi8(v, order);
}
POCKETLAUNCH_TARGET_SIMD inline Vector broadcast16(std::uint16_t value) {
    return _mm_set1_epi16(static_cast<short>(value));
}
POCKETLAUNCH_TARGET_SIMD inline Vector add16(Vector a, Vector b) {
    return _mm_add_epi16(a, b);
}
POCKETLAUNCH_TARGET_SIMD inline Vector shiftRight16(Vector v, int bits) {
    return _mm_srl_epi16(v, _mm_cvtsi32_si128(bits));
}
POCKETLAUNCH_TARGET_SIMD inline Vector shiftLeft16(Vector v, int bits) {
    return _mm_sll_epi16(v, _mm_cvtsi32_si128(bits));
}
// The high 16 bits of each unsigned 16-bit product.
POCKETLAUNCH_TARGET_SIMD inline Vector multiplyHigh16(Vector a, Vector b) {
    return _mm_mulhi_epu16(a, b);
}
// The 16-bit lanes of `low` then `high` as bytes; every lane must be below 256.
POCKETLAUNCH_TARGET_SIMD inline Vector narrow16(Vector low, Vector high) {
    return _mm_packus_epi16(low, high);
}
// Bytes 0-7 or 8-15 as 16-bit lanes.
POCKETLAUNCH_TARGET_SIMD inline Vector widenLow8(Vector v) {
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
POCKETLAUNCH_TARGET_SIMD inline Vector widenHigh8(Vector v) {
    return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
// Neighbouring bytes added into 16-bit lanes.
POCKETLAUNCH_TARGET_SIMD inline Vector pairSums8(Vector v) {
    return _mm_maddubs_epi16(v, _mm_set1_epi8(1));
}
// The low (or high) 8 bytes of a, then those of b.
POCKETLAUNCH_TARGET_SIMD inline Vector lowHalves(Vector a, Vector b) {
    return _mm_unpacklo_epi64(a, b);
}
POCKETLAUNCH_TARGET_SIMD inline Vector highHalves(Vector a, Vector b) {
    return _mm_unpackhi_epi64(a, b);
}

#elif defined(POCKETLAUNCH_SIMD_NEON)

using Vector = uint8x16_t;

constexpr bool vectorPathsAvailable() {
    return true;
}

inline Vector load16(const void* bytes) {
    return vld1q_u8(static_cast<const std::uint8_t*>(bytes));
}
inline Vector load8(const void* bytes) {
    return vcombine_u8(vld1_u8(static_cast<const std::uint8_t*>(bytes)), vdup_n_u8(0));
}
inline Vector load12(const unsigned char* bytes) {
    std::uint32_t last;
    std::memcpy(&last, bytes + 8, sizeof last);
    return vcombine_u8(vld1_u8(bytes), vreinterpret_u8_u32(vset_lane_u32(last, vdup_n_u32(0), 0)));
}
inline void store16(void* bytes, Vector v) {
    vst1q_u8(static_cast<std::uint8_t*>(bytes), v);
}
inline void store8(void* bytes, Vector v) {
    vst1_u8(static_cast<std::uint8_t*>(bytes), vget_low_u8(v));
}
inline void store12(unsigned char* bytes, Vector v) {
    store8(bytes, v);
    const std::uint32_t last = vgetq_lane_u32(vreinterpretq_u32_u8(v), 2);
    std::memcpy(bytes + 8, &last, sizeof last);
}
inline Vector zeroVector() {
    return vdupq_n_u8(0);
}
inline Vector bitAnd(Vector a, Vector b) {
    return vandq_u8(a, b);
}
inline Vector bitOr(Vector a, Vector b) {
    return vorrq_u8(a, b);
}
// A table look-up gives 0 for indices of 16 and above, kShuffleZero among them.
inline Vector shuffleBytes(Vector v, Vector order) {
    return vqtbl1q_u8(v, order);
}
inline Vector broadcast16(std::uint16_t value) {
    return vreinterpretq_u8_u16(vdupq_n_u16(value));
}

inline uint16x8_t asLanes16(Vector v) {
    return vreinterpretq_u16_u8(v);
}
inline Vector asBytes(uint16x8_t v) {
    return vreinterpretq_u8_u16(v);
}

inline Vector add16(Vector a, Vector b) {
    return asBytes(vaddq_u16(asLanes16(a), asLanes16(b)));
}
inline Vector shiftRight16(Vector v, int bits) {
    return asBytes(vshlq_u16(asLanes16(v), vdupq_n_s16(static_cast<std::int16_t>(-bits))));
}
inline Vector shiftLeft16(Vector v, int bits) {
    return asBytes(vshlq_u16(asLanes16(v), vdupq_n_s16(static_cast<std::int16_t>(bits))));
}
inline Vector multiplyHigh16(Vector a, Vector b) {
    const uint32x4_t low = vmull_u16(vget_low_u16(asLanes16(a)), vget_low_u16(asLanes16(b)));
    const uint32x4_t high = vmull_high_u16(asLanes16(a), asLanes16(b));
    return asBytes(vuzp2q_u16(vreinterpretq_u16_u32(low), vreinterpretq_u16_u32(high)));
}
// The low byte of each lane: the lanes are below 256.
inline Vector narrow16(Vector low, Vector high) {
    return vuzp1q_u8(low, high);
}
inline Vector widenLow8(Vector v) {
    return asBytes(vmovl_u8(vget_low_u8(v)));
}
inline Vector widenHigh8(Vector v) {
    return asBytes(vmovl_high_u8(v));
}
inline Vector pairSums8(Vector v) {
    return asBytes(vpaddlq_u8(v));
}
inline Vector lowHalves(Vector a, Vector b) {
    return vreinterpretq_u8_u64(vzip1q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
}
inline Vector highHalves(Vector a, Vector b) {
    return vreinterpretq_u8_u64(vzip2q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
}

#endif

#ifdef POCKETLAUNCH_SIMD
// Fresh bytes where `kept` is 0, the old ones where it is 0xFF; fresh must be 0 in kept lanes.
POCKETLAUNCH_TARGET_SIMD inline Vector mergeKept(Vector fresh, Vector old, Vector kept) {
    return bitOr(fresh, bitAnd(old, kept));
}
#endif

}  // namespace pocketlaunch::detail
