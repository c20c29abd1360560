// The vector operations the row kernels are written against, one type per instruction set:
// SSSE3 and AVX2 on x86 (chosen at run time), NEON on aarch64 and 32-bit ARM built with it; the
// few AVX-512 VBMI kernels
// use their instructions directly. A vector holds `kGroups` groups
// of 16 bytes; every operation except the group loads and stores works inside each group, so a
// kernel written for one group runs unchanged on two. Each operation maps to one or two
// instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define POCKETLAUNCH_SIMD_X86 1
#include <immintrin.h>
// mingw's compiler keeps the stack 16-byte aligned but may spill 32-byte registers with aligned
// moves, so Windows builds stop at SSSE3.
#if !defined(_WIN32)
#define POCKETLAUNCH_SIMD_AVX2 1
// Byte permutes across 64-byte vectors, for the kernels where they pay; the rest run AVX2's.
#define POCKETLAUNCH_SIMD_AVX512VBMI 1
#endif
#elif defined(__aarch64__) || (defined(__arm__) && defined(__ARM_NEON))
#define POCKETLAUNCH_SIMD_NEON 1
#include <arm_neon.h>
#endif

namespace pocketlaunch::detail {

// A byte shuffle index that yields 0.
constexpr unsigned char kShuffleZero = 0x80;

#ifdef POCKETLAUNCH_SIMD_X86

#define POCKETLAUNCH_SSSE3 __attribute__((target("ssse3")))

struct Ssse3Vectors {
    using Vector = __m128i;
    static constexpr int kGroups = 1;
    // The one-group operations, for kernels that work a group at a time.
    using OneGroup = Ssse3Vectors;

    POCKETLAUNCH_SSSE3 static Vector load16(const void* bytes) {
        return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
    }
    // Eight bytes into the low half; the high half is zero.
    POCKETLAUNCH_SSSE3 static Vector load8(const void* bytes) {
        return _mm_loadl_epi64(static_cast<const __m128i*>(bytes));
    }
    // Exactly twelve bytes; the last four lanes are zero.
    POCKETLAUNCH_SSSE3 static Vector load12(const unsigned char* bytes) {
        std::int32_t last;
        std::memcpy(&last, bytes + 8, sizeof last);
        return _mm_unpacklo_epi64(load8(bytes), _mm_cvtsi32_si128(last));
    }
    POCKETLAUNCH_SSSE3 static void store16(void* bytes, Vector v) {
        _mm_storeu_si128(static_cast<__m128i*>(bytes), v);
    }
    POCKETLAUNCH_SSSE3 static void store8(void* bytes, Vector v) {
        _mm_storel_epi64(static_cast<__m128i*>(bytes), v);
    }
    POCKETLAUNCH_SSSE3 static void store12(unsigned char* bytes, Vector v) {
        store8(bytes, v);
        const std::int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
        std::memcpy(bytes + 8, &last, sizeof last);
    }
    POCKETLAUNCH_SSSE3 static Vector zero() { return _mm_setzero_si128(); }
    POCKETLAUNCH_SSSE3 static Vector bitAnd(Vector a, Vector b) { return _mm_and_si128(a, b); }
    POCKETLAUNCH_SSSE3 static Vector bitOr(Vector a, Vector b) { return _mm_or_si128(a, b); }
    // Lane i takes byte order[i] of its group, or 0 where order[i] is kShuffleZero.
    POCKETLAUNCH_SSSE3 static Vector shuffleBytes(Vector v, Vector order) {
        return _mm_shuffle_epi8(v, order);
    }
    POCKETLAUNCH_SSSE3 static Vector broadcast16(std::uint16_t value) {
        return _mm_set1_epi16(static_cast<short>(value));
    }
    POCKETLAUNCH_SSSE3 static Vector add16(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    POCKETLAUNCH_SSSE3 static Vector shiftRight16(Vector v, int bits) {
        return _mm_srl_epi16(v, _mm_cvtsi32_si128(bits));
    }
    POCKETLAUNCH_SSSE3 static Vector shiftLeft16(Vector v, int bits) {
        return _mm_sll_epi16(v, _mm_cvtsi32_si128(bits));
    }
    // The high 16 bits of each unsigned 16-bit product.
    POCKETLAUNCH_SSSE3 static Vector multiplyHigh16(Vector a, Vector b) {
        return _mm_mulhi_epu16(a, b);
    }
    // The 16-bit lanes of `low` then `high` as bytes; every lane must be below 256.
    POCKETLAUNCH_SSSE3 static Vector narrow16(Vector low, Vector high) {
        return _mm_packus_epi16(low, high);
    }
    // Bytes 0-7 or 8-15 as 16-bit lanes.
    POCKETLAUNCH_SSSE3 static Vector widenLow8(Vector v) {
        return _mm_unpacklo_epi8(v, _mm_setzero_si128());
    }
    POCKETLAUNCH_SSSE3 static Vector widenHigh8(Vector v) {
        return _mm_unpackhi_epi8(v, _mm_setzero_si128());
    }
    // Neighbouring bytes added into 16-bit lanes.
    POCKETLAUNCH_SSSE3 static Vector pairSums8(Vector v) {
        return _mm_maddubs_epi16(v, _mm_set1_epi8(1));
    }
    // The low (or high) 8 bytes of a, then those of b.
    POCKETLAUNCH_SSSE3 static Vector lowHalves(Vector a, Vector b) {
        return _mm_unpacklo_epi64(a, b);
    }
    POCKETLAUNCH_SSSE3 static Vector highHalves(Vector a, Vector b) {
        return _mm_unpackhi_epi64(a, b);
    }

    // Group loads and stores: group g at bytes + g * stride. With one group they are plain
    // 16-byte accesses.
    POCKETLAUNCH_SSSE3 static Vector loadGroups(const void* bytes, std::ptrdiff_t) {
        return load16(bytes);
    }
    POCKETLAUNCH_SSSE3 static Vector broadcastGroup(const void* bytes) { return load16(bytes); }
    POCKETLAUNCH_SSSE3 static void storeGroups(void* bytes, std::ptrdiff_t, Vector v) {
        store16(bytes, v);
    }
    POCKETLAUNCH_SSSE3 static void storeGroupsLow8(void* bytes, std::ptrdiff_t, Vector v) {
        store8(bytes, v);
    }
    // Bytes from the first group's start that storeGroups may write.
    static constexpr std::ptrdiff_t storeReach(std::ptrdiff_t) { return 16; }
    // Four vectors whose groups hold 12 bytes each (and 4 zero bytes), as 48 bytes a group in a
    // row: whole stores that neither overlap nor spill.
    POCKETLAUNCH_SSSE3 static void storeTwelves(unsigned char* bytes, const Vector (&v)[4]) {
        store16(bytes, _mm_or_si128(v[0], _mm_slli_si128(v[1], 12)));
        store16(bytes + 16, _mm_or_si128(_mm_srli_si128(v[1], 4), _mm_slli_si128(v[2], 8)));
        store16(bytes + 32, _mm_or_si128(_mm_srli_si128(v[2], 8), _mm_slli_si128(v[3], 4)));
    }
};

#ifdef POCKETLAUNCH_SIMD_AVX2

#define POCKETLAUNCH_AVX2 __attribute__((target("avx2")))

struct Avx2Vectors {
    using Vector = __m256i;
    static constexpr int kGroups = 2;
    using OneGroup = Ssse3Vectors;

    POCKETLAUNCH_AVX2 static Vector zero() { return _mm256_setzero_si256(); }
    POCKETLAUNCH_AVX2 static Vector bitAnd(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    POCKETLAUNCH_AVX2 static Vector bitOr(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    POCKETLAUNCH_AVX2 static Vector shuffleBytes(Vector v, Vector order) {
        return _mm256_shuffle_epi8(v, order);
    }
    POCKETLAUNCH_AVX2 static Vector broadcast16(std::uint16_t value) {
        return _mm256_set1_epi16(static_cast<short>(value));
    }
    POCKETLAUNCH_AVX2 static Vector add16(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    POCKETLAUNCH_AVX2 static Vector shiftRight16(Vector v, int bits) {
        return _mm256_srl_epi16(v, _mm_cvtsi32_si128(bits));
    }
    POCKETLAUNCH_AVX2 static Vector shiftLeft16(Vector v, int bits) {
        return _mm256_sll_epi16(v, _mm_cvtsi32_si128(bits));
    }
    POCKETLAUNCH_AVX2 static Vector multiplyHigh16(Vector a, Vector b) {
        return _mm256_mulhi_epu16(a, b);
    }
    POCKETLAUNCH_AVX2 static Vector narrow16(Vector low, Vector high) {
        return _mm256_packus_epi16(low, high);
    }
    POCKETLAUNCH_AVX2 static Vector pairSums8(Vector v) {
        return _mm256_maddubs_epi16(v, _mm256_set1_epi8(1));
    }

    POCKETLAUNCH_AVX2 static Vector loadGroups(const void* bytes, std::ptrdiff_t stride) {
        const auto* first = static_cast<const unsigned char*>(bytes);
        if (stride == 16) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + stride)), 1);
    }
    POCKETLAUNCH_AVX2 static Vector broadcastGroup(const void* bytes) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(bytes)));
    }
    // Twelve-byte groups (four 3-byte pixels) are packed together by one lane move, so that a
    // single 32-byte store writes both.
    POCKETLAUNCH_AVX2 static void storeGroups(void* bytes, std::ptrdiff_t stride, Vector v) {
        auto* first = static_cast<unsigned char*>(bytes);
        if (stride == 12) {
            v = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 3));
            stride = 16;
        }
        if (stride == 16) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(first), v);
            return;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + stride),
                         _mm256_extracti128_si256(v, 1));
    }
    POCKETLAUNCH_AVX2 static void storeGroupsLow8(void* bytes, std::ptrdiff_t stride, Vector v) {
        auto* first = static_cast<unsigned char*>(bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(first), _mm256_castsi256_si128(v));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(first + stride),
                         _mm256_extracti128_si256(v, 1));
    }
    static constexpr std::ptrdiff_t storeReach(std::ptrdiff_t stride) {
        return stride == 12 ? 32 : stride + 16;
    }
    // Each 32-byte store takes its words from two neighbouring vectors.
    POCKETLAUNCH_AVX2 static void storeTwelves(unsigned char* bytes, const Vector (&v)[4]) {
        auto* out = reinterpret_cast<__m256i*>(bytes);
        _mm256_storeu_si256(out, _mm256_blend_epi32(words(v[0], 0, 1, 2, 4, 5, 6, 0, 0),
                                                    words(v[1], 0, 0, 0, 0, 0, 0, 0, 1), 0xC0));
        _mm256_storeu_si256(out + 1, _mm256_blend_epi32(words(v[1], 2, 4, 5, 6, 0, 0, 0, 0),
                                                        words(v[2], 0, 0, 0, 0, 0, 1, 2, 4), 0xF0));
        _mm256_storeu_si256(out + 2, _mm256_blend_epi32(words(v[2], 5, 6, 0, 0, 0, 0, 0, 0),
                                                        words(v[3], 0, 0, 0, 1, 2, 4, 5, 6), 0xFC));
    }

  private:
    // 32-bit word i of the result is word `order i` of v.
    POCKETLAUNCH_AVX2 static Vector words(Vector v, int a, int b, int c, int d, int e, int f, int g,
                                          int h) {
        return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(a, b, c, d, e, f, g, h));
    }
};

#endif  // POCKETLAUNCH_SIMD_AVX2

#elif defined(POCKETLAUNCH_SIMD_NEON)

struct NeonVectors {
    using Vector = uint8x16_t;
    static constexpr int kGroups = 1;
    using OneGroup = NeonVectors;

    static Vector load16(const void* bytes) {
        return vld1q_u8(static_cast<const std::uint8_t*>(bytes));
    }
    static Vector load8(const void* bytes) {
        return vcombine_u8(vld1_u8(static_cast<const std::uint8_t*>(bytes)), vdup_n_u8(0));
    }
    static Vector load12(const unsigned char* bytes) {
        std::uint32_t last;
        std::memcpy(&last, bytes + 8, sizeof last);
        return vcombine_u8(vld1_u8(bytes),
                           vreinterpret_u8_u32(vset_lane_u32(last, vdup_n_u32(0), 0)));
    }
    static void store16(void* bytes, Vector v) { vst1q_u8(static_cast<std::uint8_t*>(bytes), v); }
    static void store8(void* bytes, Vector v) {
        vst1_u8(static_cast<std::uint8_t*>(bytes), vget_low_u8(v));
    }
    static void store12(unsigned char* bytes, Vector v) {
        store8(bytes, v);
        const std::uint32_t last = vgetq_lane_u32(vreinterpretq_u32_u8(v), 2);
        std::memcpy(bytes + 8, &last, sizeof last);
    }
    static Vector zero() { return vdupq_n_u8(0); }
    static Vector bitAnd(Vector a, Vector b) { return vandq_u8(a, b); }
    static Vector bitOr(Vector a, Vector b) { return vorrq_u8(a, b); }
    // A table look-up gives 0 for indices of 16 and above, kShuffleZero among them.
    static Vector shuffleBytes(Vector v, Vector order) {
#ifdef __aarch64__
        return vqtbl1q_u8(v, order);
#else
        const uint8x8x2_t table = {{vget_low_u8(v), vget_high_u8(v)}};
        return vcombine_u8(vtbl2_u8(table, vget_low_u8(order)),
                           vtbl2_u8(table, vget_high_u8(order)));
#endif
    }
    static Vector broadcast16(std::uint16_t value) {
        return vreinterpretq_u8_u16(vdupq_n_u16(value));
    }
    static Vector add16(Vector a, Vector b) {
        return asBytes(vaddq_u16(asLanes16(a), asLanes16(b)));
    }
    static Vector shiftRight16(Vector v, int bits) {
        return asBytes(vshlq_u16(asLanes16(v), vdupq_n_s16(static_cast<std::int16_t>(-bits))));
    }
    static Vector shiftLeft16(Vector v, int bits) {
        return asBytes(vshlq_u16(asLanes16(v), vdupq_n_s16(static_cast<std::int16_t>(bits))));
    }
    static Vector multiplyHigh16(Vector a, Vector b) {
        const uint32x4_t low = vmull_u16(vget_low_u16(asLanes16(a)), vget_low_u16(asLanes16(b)));
        const uint32x4_t high =
            vmull_u16(vget_high_u16(asLanes16(a)), vget_high_u16(asLanes16(b)));
        return asBytes(vuzpq_u16(vreinterpretq_u16_u32(low), vreinterpretq_u16_u32(high)).val[1]);
    }
    // The low byte of each lane: the lanes are below 256.
    static Vector narrow16(Vector low, Vector high) { return vuzpq_u8(low, high).val[0]; }
    static Vector widenLow8(Vector v) { return asBytes(vmovl_u8(vget_low_u8(v))); }
    static Vector widenHigh8(Vector v) { return asBytes(vmovl_u8(vget_high_u8(v))); }
    static Vector pairSums8(Vector v) { return asBytes(vpaddlq_u8(v)); }
    static Vector lowHalves(Vector a, Vector b) {
        return vcombine_u8(vget_low_u8(a), vget_low_u8(b));
    }
    static Vector highHalves(Vector a, Vector b) {
        return vcombine_u8(vget_high_u8(a), vget_high_u8(b));
    }

    static Vector loadGroups(const void* bytes, std::ptrdiff_t) { return load16(bytes); }
    static Vector broadcastGroup(const void* bytes) { return load16(bytes); }
    static void storeGroups(void* bytes, std::ptrdiff_t, Vector v) { store16(bytes, v); }
    static void storeGroupsLow8(void* bytes, std::ptrdiff_t, Vector v) { store8(bytes, v); }
    static constexpr std::ptrdiff_t storeReach(std::ptrdiff_t) { return 16; }
    // Store k joins the 12 - 4k last bytes of vector k and the first 4k + 4 of vector k + 1.
    static void storeTwelves(unsigned char* bytes, const Vector (&v)[4]) {
        vst1q_u8(bytes, vextq_u8(vextq_u8(v[0], v[0], 12), v[1], 4));
        vst1q_u8(bytes + 16, vextq_u8(vextq_u8(v[1], v[1], 12), v[2], 8));
        vst1q_u8(bytes + 32, vextq_u8(vextq_u8(v[2], v[2], 12), v[3], 12));
    }

  private:
    static uint16x8_t asLanes16(Vector v) { return vreinterpretq_u16_u8(v); }
    static Vector asBytes(uint16x8_t v) { return vreinterpretq_u8_u16(v); }
};

#endif

}  // namespace pocketlaunch::detail
