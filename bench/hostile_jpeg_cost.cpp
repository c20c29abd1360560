// CPU seconds and peak memory of loading the costliest JPEG streams one can make within the
// default limits: scans without data, arithmetic coding, restart intervals, many components,
// and coded data as dense as noise makes it; beside them photo-like pictures that must load.
// Each file is loaded by loadPictureBitmap, as a game loads it, in a child process of its own,
// so its CPU time and peak memory (the file's bytes included) are its own; another child tells
// whether it loaded whole.
//   hostile_jpeg_cost [TEXT] [FILE...]   prints one line per stream whose name holds TEXT,
//                                        then one per FILE (photos of one's own)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/image/jpeg_image.h"
#include "support/image/picture_bitmap.h"
#include "tests/image/empty_scan_jpeg.h"
#include "tests/image/noise_jpeg.h"
#include "tests/support/host_files.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/quiet_message_boxes.h"

namespace {

struct Case {
    const char* name;
    // Made only when the case is measured: the files of noise are large.
    std::function<Bytes()> make;
};

// Where the segment with the marker at or after from begins, or the end.
std::size_t findMarker(const Bytes& file, std::size_t from, unsigned char marker) {
    for (std::size_t at = from; at + 1 < file.size(); ++at) {
        if (file[at] == 0xFF && file[at + 1] == marker) return at;
    }
    return file.size();
}

// The costliest blocks to decode for their bytes: each block holds only its last coefficient,
// so an arithmetic-coded scan over the whole band decodes 62 zeros and that coefficient in each
// block; the coder, having learned the zeros, spends about two bits a block (one on the sign). The
// one such scan libjpeg writes is repeated scans - 1 times after itself (the decoder only warns
// about a scan that repeats a band).
Bytes fullBandArithmetic(int width, int height, int scans) {
    JpegSettings settings;
    settings.width = width;
    settings.height = height;
    settings.quality = 100;
    settings.arithmetic = true;
    settings.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    Bytes file =
        writeGreyJpegCoefficients(settings, [](JBLOCK& block) { block[DCTSIZE2 - 1] = 1; });

    std::size_t acScan = findMarker(file, findMarker(file, 0, 0xDA) + 2, 0xDA);
    std::size_t end = findMarker(file, acScan + 2, 0xD9);
    Bytes scan(file.begin() + static_cast<long>(acScan), file.begin() + static_cast<long>(end));
    for (int copy = 1; copy < scans; ++copy) {
        file.insert(file.begin() + static_cast<long>(end), scan.begin(), scan.end());
    }
    return file;
}

Bytes stream(int width, int height, int components, bool progressive, bool arithmetic,
             int restartInterval, int scans) {
    EmptyScanJpeg file;
    file.width = width;
    file.height = height;
    file.components = components;
    file.progressive = progressive;
    file.arithmetic = arithmetic;
    file.restartInterval = restartInterval;
    file.scans = scans;
    return file.bytes();
}

JpegSettings picture(int width, int height, J_COLOR_SPACE colours) {
    JpegSettings settings;
    settings.width = width;
    settings.height = height;
    settings.colourSpace = colours;
    return settings;
}

// A photo-like colour picture at quality 90, 4:2:0: smooth shapes at several scales (value
// noise, each octave half as strong as the one above) and a sensor's fine grain. Its coded
// size, about 3 bits a pixel, is that of a detailed camera photo.
Bytes photo(int width, int height, bool isProgressive) {
    JpegSettings settings = picture(width, height, JCS_RGB);
    settings.quality = 90;
    settings.progressive = isProgressive;
    std::mt19937 random(8);
    constexpr int kOctaves = 5;
    constexpr int kCoarsest = 512;
    struct Grid {
        int cell;
        int columns;
        std::vector<float> values;
    };
    std::vector<Grid> grids;
    for (int octave = 0, cell = kCoarsest; octave < kOctaves; ++octave, cell /= 2) {
        Grid grid{cell, width / cell + 2, {}};
        grid.values.resize(std::size_t(grid.columns) * std::size_t(height / cell + 2) * 3);
        float strength = 96.0F / float(1 << octave);
        for (float& value : grid.values) {
            value = std::uniform_real_distribution<float>(-strength, strength)(random);
        }
        grids.push_back(std::move(grid));
    }
    std::normal_distribution<float> grain(0.0F, 12.0F);
    Bytes samples(std::size_t(width) * std::size_t(height) * 3);
    unsigned char* sample = samples.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                float value = 128.0F + grain(random);
                for (const Grid& grid : grids) {
                    int column = x / grid.cell;
                    int row = y / grid.cell;
                    float fx = float(x % grid.cell) / float(grid.cell);
                    float fy = float(y % grid.cell) / float(grid.cell);
                    auto at = [&](int r, int c) {
                        return grid
                            .values[(std::size_t(r) * std::size_t(grid.columns) + std::size_t(c)) *
                                        3 +
                                    std::size_t(channel)];
                    };
                    float top = at(row, column) * (1 - fx) + at(row, column + 1) * fx;
                    float bottom = at(row + 1, column) * (1 - fx) + at(row + 1, column + 1) * fx;
                    value += top * (1 - fy) + bottom * fy;
                }
                *sample++ = static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
            }
        }
    }
    return writeJpeg(settings, samples);
}

// Runs load in a child: its exit code, its CPU seconds and peak memory; false when the child
// could not be run.
bool inChild(int (*load)(const std::string&), const std::string& path, int* exitCode,
             double* seconds, double* peakMiB) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) std::_Exit(load(path));
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    *seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    *peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return true;
}

// What a game pays: the bitmap, also of a picture stopped part of the way (the rows that never
// came are black, as those of a cut file).
int loadBitmap(const std::string& path) {
    hideMessageBoxes();
    return loadPictureBitmap(nullptr, ceForm(path).c_str()) != nullptr ? 0 : 1;
}

// Whether the picture loaded whole.
int loadPicture(const std::string& path) {
    JpegImage image;
    return image.loadFile(ceForm(path).c_str());
}

bool measure(const char* name, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fclose(file);
    int shown = 0;
    int loaded = 0;
    double seconds = 0;
    double peakMiB = 0;
    double unused = 0;
    if (!inChild(loadBitmap, path, &shown, &seconds, &peakMiB) ||
        !inChild(loadPicture, path, &loaded, &unused, &unused)) {
        return false;
    }
    const char* outcome = loaded == kImageDone         ? "loaded"
                          : shown == 0                 ? "refused, the part decoded shown"
                          : loaded == kImageLoadFailed ? "refused"
                                                       : "crashed";
    std::printf("%-60s %10ld B %7.2f s %7.1f MiB  %s\n", name, size, seconds, peakMiB, outcome);
    std::fflush(stdout);
    return true;
}

// Writes the case's file to the folder and loads it.
bool measure(const Case& c, const std::string& folder) {
    std::string path = folder + "/picture.jpg";
    {
        Bytes bytes = c.make();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return false;
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !written) return false;
    }
    bool measured = measure(c.name, path);
    std::remove(path.c_str());
    return measured;
}

}  // namespace

int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : "";
    // 8192 x 4096 is the default pixel limit: 32 scans may walk it.
    constexpr int kWide = 8192;
    constexpr int kHigh = 4096;
    const JpegSettings cmyk = picture(kWide, kHigh, JCS_CMYK);
    // Half the limit: showing inks costs more than the blocks of the whole limit.
    const JpegSettings smallInks = picture(kWide / 2, kHigh, JCS_CMYK);
    const JpegSettings colour = picture(kWide, kHigh, JCS_RGB);
    const JpegSettings grey = picture(kWide, kHigh, JCS_GRAYSCALE);
    const Case cases[] = {
        {"photo-like 8K baseline (7680x4320), q90 4:2:0", [] { return photo(7680, 4320, false); }},
        {"photo-like 6000x4000 progressive, q90 4:2:0", [] { return photo(6000, 4000, true); }},
        {"8K baseline, 3 components (ordinary)",
         [] { return stream(7680, 4320, 3, false, false, 0, 1); }},
        {"8K baseline, 3 components, arithmetic, restart 1",
         [] { return stream(7680, 4320, 3, false, true, 1, 1); }},
        {"progressive 8192x4096, 4 components, 32 scans",
         [] { return stream(kWide, kHigh, 4, true, false, 0, 32); }},
        {"  same, arithmetic", [] { return stream(kWide, kHigh, 4, true, true, 0, 32); }},
        {"  same, arithmetic, restart 1",
         [] { return stream(kWide, kHigh, 4, true, true, 1, 32); }},
        {"  same, Huffman, restart 1", [] { return stream(kWide, kHigh, 4, true, false, 1, 32); }},
        {"progressive 4096x3072, 10 components, arithmetic, 32 scans",
         [] { return stream(4096, 3072, 10, true, true, 1, 32); }},
        {"grey 8192x4096, arithmetic, 1 + 31 scans of 63 coefficients",
         [] { return fullBandArithmetic(kWide, kHigh, 31); }},
        // The most of each kind that the work budget lets load.
        {"baseline 7168x3840, 4 components",
         [] { return stream(7168, 3840, 4, false, false, 1, 1); }},
        {"progressive 4096x4096, 4 components, 9 scans",
         [] { return stream(4096, kHigh, 4, true, false, 1, 9); }},
        {"progressive 8192x4096, 3 components, arithmetic, 1 scan",
         [] { return stream(kWide, kHigh, 3, true, true, 1, 1); }},
        {"grey 8192x4096, restart 1, 32 scans",
         [] { return stream(kWide, kHigh, 1, true, false, 1, 32); }},
        {"grey 8192x4096, arithmetic, 1 + 3 scans of 63 coefficients",
         [] { return fullBandArithmetic(kWide, kHigh, 3); }},
        // Noise: far more coded data than any photo. Over the whole picture, then in as many
        // top rows as the limits let load.
        {"noise CMYK 8192x4096, baseline (past the data limit)",
         [=] { return noiseJpeg(cmyk, kHigh); }},
        {"noise CMYK 8192x4096, arithmetic, top 1024 rows",
         [=] { return noiseJpeg(arithmetic(cmyk), 1024); }},
        {"noise CMYK 8192x4096, progressive, top 1024 rows",
         [=] { return noiseJpeg(progressive(cmyk), 1024); }},
        {"noise colour 8192x4096, progressive",
         [=] { return noiseJpeg(progressive(colour), kHigh); }},
        {"noise grey 8192x4096, arithmetic", [=] { return noiseJpeg(arithmetic(grey), kHigh); }},
        {"noise grey 8192x4096, restart 1",
         [=] { return noiseJpeg(restartEveryMcu(grey), kHigh); }},
        {"noise grey 8192x4096, arithmetic, restart 1",
         [=] { return noiseJpeg(restartEveryMcu(arithmetic(grey)), kHigh); }},
        {"noise CMYK 4096x4096, baseline, top 1408 rows",
         [=] { return noiseJpeg(smallInks, 1408); }},
        {"noise CMYK 4096x4096, arithmetic, top 128 rows",
         [=] { return noiseJpeg(arithmetic(smallInks), 128); }},
        {"noise colour 8192x4096, progressive, top 1536 rows",
         [=] { return noiseJpeg(progressive(colour), 1536); }},
        {"noise grey 8192x4096, arithmetic, top 768 rows",
         [=] { return noiseJpeg(arithmetic(grey), 768); }},
        {"noise grey 8192x4096, arithmetic, restart 1, top 384 rows",
         [=] { return noiseJpeg(restartEveryMcu(arithmetic(grey)), 384); }},
    };
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr ? temporary : "/tmp") + "/hostile_jpeg_cost.XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (mkdtemp(folder.data()) == nullptr) return 1;
    std::printf("%-60s %12s %9s %11s  %s\n", "stream", "size", "CPU", "peak memory", "outcome");
    bool measured = true;
    for (const Case& c : cases) {
        if (std::strstr(c.name, only) != nullptr && !measure(c, folder.data())) measured = false;
    }
    for (int i = 2; i < argc && measured; ++i) measured = measure(argv[i], argv[i]);
    rmdir(folder.data());
    return measured ? 0 : 1;
}
