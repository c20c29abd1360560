// Cost of the error log's flush after every message, and of opening, closing and searching the
// pack directory at its full size. Files go to the benchmark program's own folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "support/files/error_log.h"
#include "support/files/pack_directory.h"
#include "tests/support/host_files.h"

namespace {

std::string hostPathInProgramFolder(const char* name) {
    return executableFolder() + "/" + name;
}

// An archive of count records named "gfx/file000.tga" and on, each with 64 bytes of data.
void writeArchive(const char* name, int count) {
    std::ofstream out(hostPathInProgramFolder(name), std::ios::binary);
    out.put(2);
    for (int i = 0; i < count; ++i) {
        char fileName[32];
        std::snprintf(fileName, sizeof fileName, "gfx\\file%03d.tga", i);
        const char size[4] = {64, 0, 0, 0};
        out.write(size, 4);
        out.write(fileName, static_cast<std::streamsize>(std::strlen(fileName) + 1));
        if (out.tellp() % 2 != 0) out.put(0);
        out.write(std::string(64, 'd').data(), 64);
    }
}

void logPrintfFlushed(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(logPrintf("message %d of the run\n", ++i));
}
BENCHMARK(logPrintfFlushed);

// The same message through a stream that is never flushed, for comparison.
void fprintfUnflushed(benchmark::State& state) {
    std::FILE* file = std::fopen(hostPathInProgramFolder("unflushed.log").c_str(), "wb");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(std::fprintf(file, "message %d of the run\n", ++i));
    std::fclose(file);
}
BENCHMARK(fprintfUnflushed);

void openAndClosePack(benchmark::State& state) {
    writeArchive("bench.pak", static_cast<int>(state.range(0)));
    for (auto _ : state) {
        openPack("bench.pak");
        closePack("bench.pak");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(openAndClosePack)->Arg(40)->Arg(kPackFileCapacity);

// The walk alone: the archive's headers read through with no table changes.
void scanFullPack(benchmark::State& state) {
    writeArchive("bench.pak", kPackFileCapacity);
    openPack("bench.pak");
    for (auto _ : state) scanPack("bench.pak");
    closePack("bench.pak");
    state.SetItemsProcessed(state.iterations() * kPackFileCapacity);
}
BENCHMARK(scanFullPack);

void findLastOfFullTable(benchmark::State& state) {
    writeArchive("bench.pak", kPackFileCapacity);
    openPack("bench.pak");
    for (auto _ : state) {
        benchmark::DoNotOptimize(findPackEntry(packFiles, packFileCount, "GFX/FILE399.TGA.zz"));
    }
    closePack("bench.pak");
}
BENCHMARK(findLastOfFullTable);

}  // namespace

BENCHMARK_MAIN();
