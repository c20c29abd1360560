// Speed of the pixel transfers on a 1920x1080 picture: each case through the fast paths and
// through the general walk, beside memcpy of the destination bytes (the floor) and, for the box
// downscales, stb_image_resize's box filter, and libyuv's nearest routes where it is installed.
// bench/pillow_peer.py times Pillow on the same picture; bench/run_transfer_bench.sh prints the
// table.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/image/pixel_transfer.h"
#include "support/image/pixel_transfer/transfer.h"
#include "support/image/pixel_transfer/vector_path.h"
#include "support/image/pixel_transfer/walk.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#ifdef POCKETLAUNCH_BENCH_LIBYUV
#include <libyuv.h>
#endif

namespace {

using namespace pocketlaunch::detail;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPixels = kWidth * kHeight;

using Bytes = std::vector<unsigned char>;

// The picture, in every source layout the cases read. Its red, green, blue bytes follow the
// formula that bench/pillow_peer.py uses as well.
struct Picture {
    Bytes rgb, bgr, bgra, packed555, indices, palette;

    Picture()
        : rgb(3 * kPixels),
          bgr(3 * kPixels),
          bgra(4 * kPixels),
          packed555(2 * kPixels),
          indices(kPixels),
          palette(3 * 256) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int p = y * kWidth + x;
                unsigned char v[3];
                for (int c = 0; c < 3; ++c) {
                    v[c] = static_cast<unsigned char>(x * (c + 1) + y * (3 - c) + ((x ^ y) >> 3));
                    rgb[3 * p + c] = v[c];
                    bgr[3 * p + 2 - c] = v[c];
                    bgra[4 * p + 2 - c] = v[c];
                }
                bgra[4 * p + 3] = 255;
                const int word = ((v[0] >> 3) << 10) | ((v[1] >> 3) << 5) | (v[2] >> 3);
                packed555[2 * p] = static_cast<unsigned char>(word);
                packed555[2 * p + 1] = static_cast<unsigned char>(word >> 8);
                indices[p] = v[0];
            }
        }
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = static_cast<unsigned char>(i);
            palette[3 * i + 1] = static_cast<unsigned char>(255 - i);
            palette[3 * i + 2] = static_cast<unsigned char>(i * 7);
        }
    }
};

const Picture& picture() {
    static const Picture shared;
    return shared;
}

// Red, green, blue as A, B, C in blue, green, red byte order, as the image objects name them.
constexpr PixelChannel kBgrChannels[3] = {{8, 16}, {8, 8}, {8, 0}};
constexpr PixelChannel kRgbChannels[3] = {{8, 0}, {8, 8}, {8, 16}};
constexpr PixelChannel k555Channels[3] = {{5, 10}, {5, 5}, {5, 0}};

SourcePixelLayout sourceLayout(const Bytes& pixels, int bytesPerPixel,
                               const PixelChannel (&channels)[3], int height) {
    return {pixels.data(),
            bytesPerPixel,
            kWidth * bytesPerPixel,
            {channels[0], channels[1], channels[2]},
            kWidth,
            height};
}

// A 24-bit blue, green, red destination of the given size; the request writes into `out`.
TransferRequest request(Bytes& out, int width, int height, SourcePixelLayout source,
                        const unsigned char* palette = nullptr) {
    out.assign(static_cast<std::size_t>(3) * width * height, 0);
    return {{out.data(),
             3,
             3 * width,
             {kBgrChannels[0], kBgrChannels[1], kBgrChannels[2]},
             width,
             height},
            source,
            3,
            palette};
}

enum class Path { Fast, General };

// Runs one transfer per iteration through the chosen path.
void runTransfer(benchmark::State& state, const TransferRequest& transfer, Path path) {
    const auto destinationBytes =
        static_cast<std::int64_t>(3) * transfer.destination.width * transfer.destination.height;
    for (auto _ : state) {
        if (path == Path::Fast) {
            transferPixels(transfer);
        } else {
            transferGeneral(transfer);
        }
        benchmark::DoNotOptimize(transfer.destination.pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * destinationBytes);
}

void bottomUpBgr24(benchmark::State& state, Path path) {
    Bytes out;
    runTransfer(
        state,
        request(out, kWidth, kHeight, sourceLayout(picture().bgr, 3, kBgrChannels, -kHeight)),
        path);
}

void rgbToBgr(benchmark::State& state, Path path) {
    Bytes out;
    runTransfer(
        state, request(out, kWidth, kHeight, sourceLayout(picture().rgb, 3, kRgbChannels, kHeight)),
        path);
}

void bgra32ToBgr24(benchmark::State& state, Path path) {
    Bytes out;
    runTransfer(
        state,
        request(out, kWidth, kHeight, sourceLayout(picture().bgra, 4, kBgrChannels, kHeight)),
        path);
}

void packed555ToBgr24(benchmark::State& state, Path path) {
    Bytes out;
    runTransfer(
        state,
        request(out, kWidth, kHeight, sourceLayout(picture().packed555, 2, k555Channels, kHeight)),
        path);
}

void palettedToBgr24(benchmark::State& state, Path path) {
    const PixelChannel entryBytes[3] = {{8, 0}, {8, 0}, {8, 0}};
    Bytes out;
    runTransfer(
        state,
        request(out, kWidth, kHeight, sourceLayout(picture().indices, 1, entryBytes, kHeight),
                picture().palette.data()),
        path);
}

void boxDownscale(benchmark::State& state, Path path) {
    const auto factor = static_cast<int>(state.range(0));
    Bytes out;
    runTransfer(state,
                request(out, kWidth / factor, kHeight / factor,
                        sourceLayout(picture().bgr, 3, kBgrChannels, kHeight)),
                path);
}

BENCHMARK_CAPTURE(bottomUpBgr24, fast, Path::Fast);
BENCHMARK_CAPTURE(bottomUpBgr24, general, Path::General);
BENCHMARK_CAPTURE(rgbToBgr, fast, Path::Fast);
BENCHMARK_CAPTURE(rgbToBgr, general, Path::General);
BENCHMARK_CAPTURE(bgra32ToBgr24, fast, Path::Fast);
BENCHMARK_CAPTURE(bgra32ToBgr24, general, Path::General);
BENCHMARK_CAPTURE(packed555ToBgr24, fast, Path::Fast);
BENCHMARK_CAPTURE(packed555ToBgr24, general, Path::General);
BENCHMARK_CAPTURE(palettedToBgr24, fast, Path::Fast);
BENCHMARK_CAPTURE(palettedToBgr24, general, Path::General);
BENCHMARK_CAPTURE(boxDownscale, fast, Path::Fast)->Arg(2)->Arg(8);
BENCHMARK_CAPTURE(boxDownscale, general, Path::General)->Arg(2)->Arg(8);

void ditherReduce565(benchmark::State& state) {
    Bytes pixels = picture().bgr;
    for (auto _ : state) {
        ditherReduce(pixels.data(), 3, 3 * kWidth, kWidth, kHeight, 5, 6, 5);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(ditherReduce565);

// The floor: copying as many bytes as the destination holds.
void memcpyDestination(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    const Bytes from(bytes, 1);
    Bytes to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(memcpyDestination)
    ->Arg(3 * kPixels)
    ->Arg(3 * (kWidth / 2) * (kHeight / 2))
    ->Arg(3 * (kWidth / 8) * (kHeight / 8));

// The floor of a bottom-up copy: the picture's rows copied one memcpy a row, last row first,
// between the same buffers the transfer uses. Any copy by rows pays for the row breaks, where
// the hardware's prefetch loses its stream, on top of one memcpy of the whole.
void memcpyRowsBackward(benchmark::State& state) {
    const Bytes& from = picture().bgr;
    Bytes to(from.size());
    const std::size_t row = 3 * kWidth;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(to.data() + y * row, from.data() + (kHeight - 1 - y) * row, row);
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.size()));
}
BENCHMARK(memcpyRowsBackward);

// Peer: stb_image_resize's box filter, linear colour space, on the same 24-bit picture.
void stbBoxDownscale(benchmark::State& state) {
    const auto factor = static_cast<int>(state.range(0));
    const int width = kWidth / factor, height = kHeight / factor;
    Bytes out(static_cast<std::size_t>(3) * width * height);
    for (auto _ : state) {
        stbir_resize_uint8_generic(picture().bgr.data(), kWidth, kHeight, 3 * kWidth, out.data(),
                                   width, height, 3 * width, 3, STBIR_ALPHA_CHANNEL_NONE, 0,
                                   STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR,
                                   nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(stbBoxDownscale)->Arg(2)->Arg(8);

#ifdef POCKETLAUNCH_BENCH_LIBYUV
// Peer: libyuv, whose names read the bytes of a pixel from last to first (its RGB24 is blue,
// green, red in memory; RAW is red, green, blue; ARGB is blue, green, red, alpha).
template <typename Convert>
void runLibyuv(benchmark::State& state, Convert convert) {
    for (auto _ : state) {
        convert();
        benchmark::ClobberMemory();
    }
}

void libyuvRgbToBgr(benchmark::State& state) {
    Bytes out(3 * kPixels);
    runLibyuv(state, [&] {
        libyuv::RAWToRGB24(picture().rgb.data(), 3 * kWidth, out.data(), 3 * kWidth, kWidth,
                           kHeight);
    });
}
BENCHMARK(libyuvRgbToBgr);

void libyuvBgra32ToBgr24(benchmark::State& state) {
    Bytes out(3 * kPixels);
    runLibyuv(state, [&] {
        libyuv::ARGBToRGB24(picture().bgra.data(), 4 * kWidth, out.data(), 3 * kWidth, kWidth,
                            kHeight);
    });
}
BENCHMARK(libyuvBgra32ToBgr24);

// Two calls: it has no 5-5-5 to 24-bit conversion. Its samples are widened by repeating their
// high bits, where ours append zeros.
void libyuvPacked555ToBgr24(benchmark::State& state) {
    Bytes argb(4 * kPixels), out(3 * kPixels);
    runLibyuv(state, [&] {
        libyuv::ARGB1555ToARGB(picture().packed555.data(), 2 * kWidth, argb.data(), 4 * kWidth,
                               kWidth, kHeight);
        libyuv::ARGBToRGB24(argb.data(), 4 * kWidth, out.data(), 3 * kWidth, kWidth, kHeight);
    });
}
BENCHMARK(libyuvPacked555ToBgr24);

// Its box filter works on 32-bit pixels: the 24-bit picture is widened first. Its averages are
// not exact (rounded twice at 2:1, part of each block at 8:1).
void libyuvBoxDownscale(benchmark::State& state) {
    const auto factor = static_cast<int>(state.range(0));
    const int width = kWidth / factor, height = kHeight / factor;
    Bytes argb(4 * kPixels), out(static_cast<std::size_t>(4) * width * height);
    runLibyuv(state, [&] {
        libyuv::RGB24ToARGB(picture().bgr.data(), 3 * kWidth, argb.data(), 4 * kWidth, kWidth,
                            kHeight);
        libyuv::ARGBScale(argb.data(), 4 * kWidth, kWidth, kHeight, out.data(), 4 * width, width,
                          height, libyuv::kFilterBox);
    });
}
BENCHMARK(libyuvBoxDownscale)->Arg(2)->Arg(8);

// The instruction sets libyuv's run-time detection chose.
std::string libyuvInstructionSets() {
    std::string sets;
    const std::pair<int, const char*> flags[] = {{libyuv::kCpuHasSSSE3, "ssse3"},
                                                 {libyuv::kCpuHasAVX2, "avx2"},
                                                 {libyuv::kCpuHasAVX512BW, "avx512bw"},
                                                 {libyuv::kCpuHasNEON, "neon"}};
    for (const auto& [flag, name] : flags) {
        if (libyuv::TestCpuFlag(flag)) sets += sets.empty() ? name : std::string(" ") + name;
    }
    return sets.empty() ? "portable" : sets;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("vector_path", vectorPathName(activeVectorPath()));
#ifdef POCKETLAUNCH_BENCH_LIBYUV
    benchmark::AddCustomContext("libyuv_instruction_sets", libyuvInstructionSets());
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
