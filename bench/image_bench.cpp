// Picture loading on 1920x1080 files made here (the JPEG 4:2:0, quality 85): JpegImage::loadMemory
// beside a bare libjpeg decode into one buffer and stb_image; loadPictureBitmap of a 24-bit TGA and
// of a JPEG beside stb_image loading the same file to RGB; and the peak memory of loadPictureBitmap
// for the TGA. bench/run_image_bench.sh prints the table.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "support/image/jpeg_image.h"
#include "support/image/picture_bitmap.h"
#include "support/image/tga_image.h"
#include "tests/support/host_files.h"
#include "tests/support/jpeg_writer.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

// Every picture, TGA row and bitmap size below comes from these: a 24-bit row is 1920 * 3 = 5760
// bytes, already a multiple of four.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using Bytes = std::vector<unsigned char>;

// A photo-like picture: smooth gradients and waves with a little noise, red, green, blue.
Bytes photoRgb() {
    Bytes rgb(std::size_t(kWidth) * kHeight * 3);
    unsigned noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // A linear congruential step per pixel from a fixed seed, so each run makes the same
            // picture; bits 16 to 19 give a jitter of -8 to 7.
            noise = noise * 1103515245u + 12345u;
            int jitter = static_cast<int>((noise >> 16) & 15) - 8;
            double wave = 100.0 * std::sin(x / 97.0) * std::cos(y / 53.0);
            // Red is a wave around 128, green a left-to-right ramp and blue a top-to-bottom ramp;
            // at x = 0 with jitter -8 green would be -8.
            int values[3] = {128 + static_cast<int>(wave) + jitter, x * 255 / (kWidth - 1) + jitter,
                             y * 255 / (kHeight - 1) - jitter};
            for (int c = 0; c < 3; ++c) {
                // Clamped before narrowing, so that -8 becomes 0 rather than wrapping to 248.
                rgb[(std::size_t(y) * kWidth + x) * 3 + c] =
                    static_cast<unsigned char>(values[c] < 0     ? 0
                                               : values[c] > 255 ? 255
                                                                 : values[c]);
            }
        }
    }
    return rgb;
}

// The two files, written beside the benchmark program once, and the JPEG's bytes.
struct Files {
    // The bare names go to saveTga and loadPictureBitmap, while the full paths beside the program
    // go to the ofstream and stbi_load.
    std::string tgaName = "image_bench_1080p.tga";
    std::string jpegName = "image_bench_1080p.jpg";
    std::string tgaPath = executableFolder() + "/" + tgaName;
    std::string jpegPath = executableFolder() + "/" + jpegName;
    Bytes jpeg;
    long tgaBytes = 0;

    Files() {
        Bytes rgb = photoRgb();
        JpegSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.quality = 85;
        // The JPEG's bytes stay in memory for the memory benchmarks and are also written to
        // jpegPath for the file benchmarks.
        jpeg = writeJpeg(settings, rgb);
        std::ofstream(jpegPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<long>(jpeg.size()));
        // Stored bottom row first, blue, green, red: the usual uncompressed TGA.
        Bytes bgr(rgb.size());
        // Row y of the TGA is row kHeight - 1 - y of the picture, and bytes 0 and 2 of each pixel
        // swap.
        for (int y = 0; y < kHeight; ++y) {
            const unsigned char* from = &rgb[std::size_t(kHeight - 1 - y) * kWidth * 3];
            unsigned char* to = &bgr[std::size_t(y) * kWidth * 3];
            for (int x = 0; x < kWidth * 3; x += 3) {
                to[x] = from[x + 2];
                to[x + 1] = from[x + 1];
                to[x + 2] = from[x];
            }
        }
        TgaImage writer;
        writer.saveTga(tgaName.c_str(), bgr.data(), 24, kWidth, kHeight);
        // Counts an 18-byte header plus the pixels: 18 + 1920 * 1080 * 3 = 6220818 bytes.
        tgaBytes = 18 + static_cast<long>(bgr.size());
    }
};

// The static is built on the first call, which each benchmark makes before its timed loop, so
// making and writing the files is never timed.
const Files& files() {
    static const Files shared;
    return shared;
}

void BM_JpegImageLoadMemory(benchmark::State& state) {
    // The copy is made before the loop; each iteration times only loadMemory into the same
    // JpegImage.
    Bytes jpeg = files().jpeg;
    JpegImage image;
    for (auto _ : state) {
        if (image.loadMemory(jpeg.data(), static_cast<int>(jpeg.size())) != 0) {
            state.SkipWithError("decode failed");
        }
        benchmark::DoNotOptimize(image.pixels);
    }
}

// The floor: libjpeg's own memory source, rows read straight into one malloc buffer.
void BM_LibjpegBareDecode(benchmark::State& state) {
    const Bytes& jpeg = files().jpeg;
    for (auto _ : state) {
        // The decoder is created and destroyed inside the loop, so its setup is timed, as it is
        // for the other decoders.
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // For this RGB file that is 1920 * 3 = 5760 bytes; each row lands at rowSize times the
        // scanline about to be read.
        std::size_t rowSize = std::size_t(info.output_width) * info.output_components;
        auto* pixels = static_cast<unsigned char*>(std::malloc(rowSize * info.output_height));
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels + rowSize * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
}

void BM_StbJpegFromMemory(benchmark::State& state) {
    const Bytes& jpeg = files().jpeg;
    for (auto _ : state) {
        int width = 0, height = 0, components = 0;
        // The last argument asks for 3 channels whatever the file holds, so both decoders produce
        // RGB.
        unsigned char* pixels = stbi_load_from_memory(jpeg.data(), static_cast<int>(jpeg.size()),
                                                      &width, &height, &components, 3);
        if (pixels == nullptr) state.SkipWithError("stb_image failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

void pictureBitmap(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
        // Each iteration creates a bitmap and deletes it, so the timing covers one whole load and
        // bitmaps do not pile up.
        HBITMAP bitmap = loadPictureBitmap(nullptr, name.c_str());
        if (bitmap == nullptr) state.SkipWithError("no bitmap");
        benchmark::DoNotOptimize(bitmap);
        DeleteObject(bitmap);
    }
}

void stbFile(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        int width = 0, height = 0, components = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &components, 3);
        if (pixels == nullptr) state.SkipWithError("stb_image failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

void BM_PictureBitmapTga(benchmark::State& state) {
    pictureBitmap(state, files().tgaName);
}
void BM_StbTgaFile(benchmark::State& state) {
    stbFile(state, files().tgaPath);
}
void BM_PictureBitmapJpeg(benchmark::State& state) {
    pictureBitmap(state, files().jpegName);
}
void BM_StbJpegFile(benchmark::State& state) {
    stbFile(state, files().jpegPath);
}

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    // stol skips the spaces after the field name and stops at the " kB" suffix; a field that is
    // absent gives -1.
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

// Resident memory that one loadPictureBitmap of the TGA adds at its peak, measured in a child
// process: every block of 64 KB or more gets pages of its own and gives them back when freed,
// and the peak is reset just before the call.
long peakBytesOfPictureBitmap(const std::string& name) {
    int result[2];
    if (pipe(result) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        mallopt(M_TRIM_THRESHOLD, 0);
        std::ofstream("/proc/self/clear_refs") << "5";
        // Read right after the peak is reset, so the difference with VmHWM is the growth caused by
        // the load alone.
        long before = statusKilobytes("VmRSS:");
        HBITMAP bitmap = loadPictureBitmap(nullptr, name.c_str());
        long peak = statusKilobytes("VmHWM:");
        // With VmRSS at 10000 kB before and VmHWM at 22000 kB after, added is 12000 * 1024 bytes;
        // a failed load or an unreadable field gives -1.
        long added = bitmap != nullptr && before >= 0 && peak >= 0 ? (peak - before) * 1024 : -1;
        ssize_t written = write(result[1], &added, sizeof added);
        // _exit skips the static destructors and exit handlers that the forked copy inherited.
        _exit(written == sizeof added ? 0 : 1);
    }
    // The parent closes its write end, so a child that dies without writing makes read return 0,
    // which is turned into -1.
    close(result[1]);
    long added = -1;
    if (read(result[0], &added, sizeof added) != sizeof added) added = -1;
    close(result[0]);
    waitpid(child, nullptr, 0);
    return added;
}

void BM_PictureBitmapTgaPeakMemory(benchmark::State& state) {
    const Files& f = files();
    long peak = 0;
    // Each iteration forks a new child, so the registration below runs this only once.
    for (auto _ : state) peak = peakBytesOfPictureBitmap(f.tgaName);
    if (peak < 0) state.SkipWithError("could not measure");
    // Bitmap rows are padded to four bytes: (5760 + 3) / 4 * 4 = 5760, times 1080 rows = 6220800
    // bytes.
    long bitmapBytes = static_cast<long>((kWidth * 3 + 3) / 4 * 4) * kHeight;
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["file_bytes"] = static_cast<double>(f.tgaBytes);
    state.counters["bitmap_bytes"] = static_cast<double>(bitmapBytes);
    // The file plus two bitmaps: 6220818 + 2 * 6220800 = 18662418 bytes, printed beside peak_bytes
    // for comparison.
    state.counters["limit_bytes"] = static_cast<double>(f.tgaBytes + 2 * bitmapBytes);
}

BENCHMARK(BM_JpegImageLoadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegBareDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbJpegFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureBitmapTga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbTgaFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureBitmapJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbJpegFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureBitmapTgaPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
