// Cost of the error log's flush after every message, and of opening, closing and searching the
// pack directory at its full size, beside PhysicsFS where it is installed (the same files in a
// Quake PAK, a format it reads). Files go to the benchmark program's own folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#ifdef POCKETLAUNCH_BENCH_PHYSFS
#include <physfs.h>
#endif

#include "support/files/error_log.h"
#include "support/files/pack_directory.h"
#include "support/files/pack_index.h"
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
    state.counters["index_bytes"] = static_cast<double>(pocketlaunch::detail::packIndexBytes());
}
BENCHMARK(findLastOfFullTable);

#ifdef POCKETLAUNCH_BENCH_PHYSFS
void putWord(std::ofstream& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>(value >> shift));
}

// The files of writeArchive in a Quake PAK: "PACK", the directory's offset and length, the data,
// then 64-byte directory entries (a 56-byte name, the data's offset and size).
std::string writeQuakePak(const char* name, int count) {
    const std::string path = hostPathInProgramFolder(name);
    std::ofstream out(path, std::ios::binary);
    constexpr std::uint32_t kHeader = 12, kData = 64, kEntry = 64;
    out.write("PACK", 4);
    putWord(out, kHeader + kData * count);
    putWord(out, kEntry * count);
    for (int i = 0; i < count; ++i) out.write(std::string(kData, 'd').data(), kData);
    for (int i = 0; i < count; ++i) {
        char fileName[56] = {};
        std::snprintf(fileName, sizeof fileName, "gfx/file%03d.tga", i);
        out.write(fileName, sizeof fileName);
        putWord(out, kHeader + kData * i);
        putWord(out, kData);
    }
    return path;
}

// PhysicsFS, started once for the program.
bool startPhysfs() {
    static const bool started = PHYSFS_init(nullptr) != 0;
    return started;
}

void physfsMountAndUnmount(benchmark::State& state) {
    const std::string path = writeQuakePak("bench_peer.pak", static_cast<int>(state.range(0)));
    if (!startPhysfs()) state.SkipWithError("PHYSFS_init failed");
    for (auto _ : state) {
        if (PHYSFS_mount(path.c_str(), nullptr, 0) == 0) state.SkipWithError("PHYSFS_mount failed");
        PHYSFS_unmount(path.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(physfsMountAndUnmount)->Arg(40)->Arg(kPackFileCapacity);

void physfsExistsLast(benchmark::State& state) {
    const std::string path = writeQuakePak("bench_peer.pak", kPackFileCapacity);
    if (!startPhysfs() || PHYSFS_mount(path.c_str(), nullptr, 0) == 0) {
        state.SkipWithError("PhysicsFS could not mount the archive");
    }
    for (auto _ : state) benchmark::DoNotOptimize(PHYSFS_exists("gfx/file399.tga"));
    if (PHYSFS_exists("gfx/file399.tga") == 0) state.SkipWithError("the last file is missing");
    PHYSFS_unmount(path.c_str());
}
BENCHMARK(physfsExistsLast);
#endif

}  // namespace

BENCHMARK_MAIN();
