// CPU seconds and peak memory of decoding the costliest JPEG streams one can make within the
// default limits: scans without data, arithmetic coding, restart intervals, many components.
// Each decode runs in a child process of its own, so its peak memory is its own.
//   hostile_jpeg_cost [TEXT]     prints one line per stream (those whose name holds TEXT)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/image/jpeg_image.h"
#include "tests/image/empty_scan_jpeg.h"
#include "tests/support/jpeg_writer.h"

namespace {

struct Case {
    const char* name;
    Bytes bytes;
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

// Decodes in a child; false when the child could not be run.
bool measure(const Case& c) {
    const Bytes& bytes = c.bytes;
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        JpegImage image;
        // loadMemory of a JpegImage leaves the data as it is.
        int result = image.loadMemory(const_cast<unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
        std::_Exit(result);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const char* outcome = !WIFEXITED(status)                  ? "crashed"
                          : WEXITSTATUS(status) == kImageDone ? "loaded"
                                                              : "refused";
    std::printf("%-52s %7zu B %8.2f s %8.1f MiB  %s\n", c.name, bytes.size(), seconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0, outcome);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : "";
    // 8192 x 4096 is the default pixel limit: 32 scans may walk it.
    const Case cases[] = {
        {"8K baseline, 3 components (ordinary)", stream(7680, 4320, 3, false, false, 0, 1)},
        {"8K baseline, 3 components, arithmetic, restart 1",
         stream(7680, 4320, 3, false, true, 1, 1)},
        {"progressive 8192x4096, 4 components, 32 scans",
         stream(8192, 4096, 4, true, false, 0, 32)},
        {"  same, arithmetic", stream(8192, 4096, 4, true, true, 0, 32)},
        {"  same, arithmetic, restart 1", stream(8192, 4096, 4, true, true, 1, 32)},
        {"  same, Huffman, restart 1", stream(8192, 4096, 4, true, false, 1, 32)},
        {"progressive 4096x3072, 10 components, arithmetic, 32 scans",
         stream(4096, 3072, 10, true, true, 1, 32)},
        {"grey 8192x4096, arithmetic, 1 + 31 scans of 63 coefficients",
         fullBandArithmetic(8192, 4096, 31)},
        // The most of each kind that the work budget lets load.
        {"progressive 8192x4096, 4 components, 19 scans",
         stream(8192, 4096, 4, true, false, 1, 19)},
        {"  same, arithmetic, 2 scans", stream(8192, 4096, 4, true, true, 1, 2)},
        {"grey 8192x4096, restart 1, 32 scans", stream(8192, 4096, 1, true, false, 1, 32)},
        {"grey 8192x4096, arithmetic, 1 + 6 scans of 63 coefficients",
         fullBandArithmetic(8192, 4096, 6)},
    };
    std::printf("%-52s %9s %10s %12s  %s\n", "stream", "size", "CPU", "peak memory", "outcome");
    for (const Case& c : cases) {
        if (std::strstr(c.name, only) != nullptr && !measure(c)) return 1;
    }
    return 0;
}
