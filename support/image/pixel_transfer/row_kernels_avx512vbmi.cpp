// The kernels built for AVX-512 VBMI, where byte permutes across whole vectors pay: byte shuffles
// into 3-byte pixels (on 32-byte vectors, faster than 64-byte ones on the processor measured) and
// palette look-ups (on 64-byte vectors, which hold a quarter of each byte table). The other
// kernels are AVX2's.
#include "support/image/pixel_transfer/simd.h"

#ifdef POCKETLAUNCH_SIMD_AVX512VBMI

#include "support/image/pixel_transfer/vector_path.h"

#define POCKETLAUNCH_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace pocketlaunch::detail {

namespace {

constexpr std::int64_t kBlock = 64;

// The lowest n bits set, for n up to 64.
constexpr __mmask64 lowLanes(std::int64_t n) {
    return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
}

POCKETLAUNCH_VBMI inline __m512i load64(const void* bytes) {
    return _mm512_loadu_si512(bytes);
}

// A one-vector byte permute. The plain intrinsic's undefined pass-through trips GCC's
// uninitialised-use warning; every lane is written either way.
POCKETLAUNCH_VBMI inline __m512i permute(__m512i order, __m512i v) {
    return _mm512_maskz_permutexvar_epi8(lowLanes(64), order, v);
}

POCKETLAUNCH_VBMI inline __m256i load32(const void* bytes) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(bytes));
}

POCKETLAUNCH_VBMI inline void store64(void* bytes, __m512i v) {
    _mm512_storeu_si512(bytes, v);
}

// Whole blocks of 32 pixels: each 32-byte destination vector is one two-vector permute of its
// source window. Returns the pixels done, from the row's start.
template <int SourceBytes>
POCKETLAUNCH_VBMI std::int64_t shuffleBlocks(const ShuffleOrder& order, unsigned char* destination,
                                             const unsigned char* source, std::int64_t count) {
    constexpr std::int64_t kPixels = 32;
    __m256i wideOrder[3];
    std::ptrdiff_t window[3];
    for (int k = 0; k < 3; ++k) {
        wideOrder[k] = load32(order.wideOrder[k]);
        window[k] = order.wideWindow[k];
    }
    const bool backward = order.backward;
    const std::int64_t end = count / kPixels * kPixels;
    for (std::int64_t i = 0; i < end; i += kPixels) {
        const unsigned char* block = source + (backward ? count - kPixels - i : i) * SourceBytes;
        unsigned char* out = destination + 3 * i;
        for (int k = 0; k < 3; ++k) {
            const unsigned char* from = block + window[k];
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(out + 32 * k),
                _mm256_permutex2var_epi8(load32(from), wideOrder[k], load32(from + 32)));
        }
    }
    return end;
}

// A row's last pixels, short of a block, go to the AVX2 kernel as a row of their own.
POCKETLAUNCH_VBMI PixelSpan shuffleRow(const ShuffleOrder& order, unsigned char* destination,
                                       const unsigned char* source, std::int64_t count) {
    const RowKernels& narrower = avx2Kernels();
    if (order.destinationBytes != 3) return narrower.shuffle(order, destination, source, count);
    const std::int64_t done = order.sourceBytes == 3
                                  ? shuffleBlocks<3>(order, destination, source, count)
                                  : shuffleBlocks<4>(order, destination, source, count);
    if (done == count) return {0, count};
    const unsigned char* rest = order.backward ? source : source + done * order.sourceBytes;
    const PixelSpan tail = narrower.shuffle(order, destination + 3 * done, rest, count - done);
    return tail.first == 0 ? PixelSpan{0, done + tail.end} : PixelSpan{0, done};
}

// Destination vector k of a block takes, at byte j, pixel (64k + j) / 3's byte (64k + j) % 3:
// bytes 0 and 1 from a two-plane permute (index p, or 64 + p for the second plane), byte 2 from
// a masked one-plane permute, which reads only the index's low 6 bits.
struct Interleave {
    alignas(64) unsigned char order[3][64];
    __mmask64 third[3];
};

constexpr Interleave threeByteInterleave() {
    Interleave interleave{};
    for (int at = 0; at < 192; ++at) {
        const int k = at / 64, j = at % 64;
        interleave.order[k][j] = static_cast<unsigned char>(at / 3 + (at % 3 == 1 ? 64 : 0));
        if (at % 3 == 2) interleave.third[k] |= __mmask64{1} << j;
    }
    return interleave;
}

constexpr Interleave kInterleave = threeByteInterleave();

struct LaneIndex {
    alignas(64) unsigned char lane[64];
};

constexpr LaneIndex laneIndex() {
    LaneIndex index{};
    for (int j = 0; j < 64; ++j) index.lane[j] = static_cast<unsigned char>(j);
    return index;
}

constexpr LaneIndex kLaneIndex = laneIndex();

// The three byte planes of 64 looked-up entries: indices 0-127 from the first two table vectors,
// 128-255 from the last two, chosen by each index's top bit.
struct Planes {
    __m512i table[3][4];

    POCKETLAUNCH_VBMI void lookUp(__m512i indices, __m512i (&bytes)[3]) const {
        const __mmask64 high = _mm512_movepi8_mask(indices);
        for (int b = 0; b < 3; ++b) {
            bytes[b] = _mm512_mask_blend_epi8(
                high, _mm512_permutex2var_epi8(table[b][0], indices, table[b][1]),
                _mm512_permutex2var_epi8(table[b][2], indices, table[b][3]));
        }
    }
};

POCKETLAUNCH_VBMI inline __m512i interleaved(const __m512i (&order)[3], int k,
                                             const __m512i (&bytes)[3]) {
    const __m512i firstTwo = _mm512_permutex2var_epi8(bytes[0], order[k], bytes[1]);
    return _mm512_mask_permutexvar_epi8(firstTwo, kInterleave.third[k], order[k], bytes[2]);
}

// 64 indices a step, the last step masked to the row's end; backward rows reverse each step's
// indices with one more permute.
POCKETLAUNCH_VBMI void expandPalette(const PaletteTable& table, unsigned char* destination,
                                     const unsigned char* source, std::int64_t count) {
    Planes planes;
    for (int b = 0; b < 3; ++b) {
        for (int q = 0; q < 4; ++q) planes.table[b][q] = load64(table.bytePlanes[b] + 64 * q);
    }
    __m512i order[3];
    for (int k = 0; k < 3; ++k) order[k] = load64(kInterleave.order[k]);
    const __m512i lanes = load64(kLaneIndex.lane);
    const bool backward = table.backward;
    __m512i bytes[3];
    std::int64_t i = 0;
    if (backward) {
        const __m512i reversed = _mm512_sub_epi8(_mm512_set1_epi8(63), lanes);
        for (; i + kBlock <= count; i += kBlock) {
            planes.lookUp(permute(reversed, load64(source + count - kBlock - i)), bytes);
            for (int k = 0; k < 3; ++k)
                store64(destination + 3 * i + 64 * k, interleaved(order, k, bytes));
        }
    } else {
        for (; i + kBlock <= count; i += kBlock) {
            planes.lookUp(load64(source + i), bytes);
            for (int k = 0; k < 3; ++k)
                store64(destination + 3 * i + 64 * k, interleaved(order, k, bytes));
        }
    }
    const std::int64_t left = count - i;
    if (left == 0) return;
    // The last indices are the row's lowest-addressed ones when it runs backward.
    __m512i indices = _mm512_maskz_loadu_epi8(lowLanes(left), backward ? source : source + i);
    if (backward) {
        indices =
            permute(_mm512_sub_epi8(_mm512_set1_epi8(static_cast<char>(left - 1)), lanes), indices);
    }
    planes.lookUp(indices, bytes);
    for (int k = 0; 64 * k < 3 * left; ++k) {
        _mm512_mask_storeu_epi8(destination + 3 * i + 64 * k, lowLanes(3 * left - 64 * k),
                                interleaved(order, k, bytes));
    }
}

}  // namespace

const RowKernels& avx512VbmiKernels() {
    static const RowKernels kernels = [] {
        RowKernels built = avx2Kernels();
        built.path = VectorPath::Avx512Vbmi;
        built.shuffle = shuffleRow;
        built.expandPalette = expandPalette;
        return built;
    }();
    return kernels;
}

}  // namespace pocketlaunch::detail

#endif
