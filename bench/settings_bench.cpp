// Reading 20 values from a settings file of 200 lines (about 4 KB), cold (the file loaded
// first) and warm (cached), against inih, and where they are installed GLib's GKeyFile and
// iniparser, parsing the same file and looking the same values up; and one setSetting on that
// file, safe save included, against a plain rewrite of it.
#include <INIReader.h>
#include <benchmark/benchmark.h>
#include <ini.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef POCKETLAUNCH_BENCH_GKEYFILE
#include <glib.h>
#endif
#ifdef POCKETLAUNCH_BENCH_INIPARSER
#include <iniparser.h>
#endif

#include "support/files/file_access.h"
#include "support/settings/settings_index.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"
#include "tests/support/host_files.h"

namespace {

constexpr int kSections = 10;
constexpr int kKeysPerSection = 19;

struct Lookup {
    std::string section;
    std::string key;
};

// The file in a folder of its own beside the benchmark program (its program folder).
struct BenchFile {
    BenchFile() {
        folder = makeUniqueFolder(executableFolder(), "settings_bench_");
        if (folder.empty()) std::abort();
        name = std::filesystem::path(folder).filename().string() + "/bench.ini";
        hostPath = folder + "/bench.ini";
        std::ofstream out(hostPath, std::ios::binary);
        for (int s = 0; s < kSections; ++s) {
            out << "[section" << s << "]\r\n";
            for (int k = 0; k < kKeysPerSection; ++k) {
                out << "key_" << s << "_" << k << " = value " << s * 100 + k << "\r\n";
            }
        }
        out.close();
        std::ifstream in(hostPath, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Two keys of every section, early and late in it.
        for (int s = 0; s < kSections; ++s) {
            for (int k : {3, 15}) {
                lookups.push_back({"section" + std::to_string(s),
                                   "key_" + std::to_string(s) + "_" + std::to_string(k)});
            }
        }
    }
    ~BenchFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    std::string name;      // as the library names it
    std::string hostPath;  // as inih opens it
    std::string text;
    std::vector<Lookup> lookups;
};

BenchFile& benchFile() {
    static BenchFile file;
    return file;
}

void readTwenty(const BenchFile& file) {
    for (const Lookup& lookup : file.lookups) {
        benchmark::DoNotOptimize(
            getSetting(file.name.c_str(), lookup.section.c_str(), lookup.key.c_str()));
    }
}

void settingsReadCold(benchmark::State& state) {
    const BenchFile& file = benchFile();
    for (auto _ : state) {
        releaseSettingsCache();
        readTwenty(file);
    }
    state.SetLabel(std::to_string(file.text.size()) + " bytes");
}
BENCHMARK(settingsReadCold);

void settingsReadWarm(benchmark::State& state) {
    const BenchFile& file = benchFile();
    releaseSettingsCache();
    readTwenty(file);
    for (auto _ : state) readTwenty(file);
    state.counters["index_bytes"] = static_cast<double>(
        pocketlaunch::detail::settingsIndexBytes(findSettingsSlot(file.name.c_str())));
}
BENCHMARK(settingsReadWarm);

// inih's own lookup table: the file parsed into a map, then the values looked up in it.
void inihReaderCold(benchmark::State& state) {
    const BenchFile& file = benchFile();
    for (auto _ : state) {
        INIReader reader(file.hostPath);
        for (const Lookup& lookup : file.lookups) {
            benchmark::DoNotOptimize(reader.Get(lookup.section, lookup.key, ""));
        }
    }
}
BENCHMARK(inihReaderCold);

void inihReaderWarm(benchmark::State& state) {
    const BenchFile& file = benchFile();
    INIReader reader(file.hostPath);
    for (auto _ : state) {
        for (const Lookup& lookup : file.lookups) {
            benchmark::DoNotOptimize(reader.Get(lookup.section, lookup.key, ""));
        }
    }
}
BENCHMARK(inihReaderWarm);

// inih at its leanest: one parse whose handler keeps only the 20 values asked for.
struct Wanted {
    const std::vector<Lookup>* lookups;
    std::vector<std::string> values;
};

int keepWanted(void* user, const char* section, const char* name, const char* value) {
    Wanted* wanted = static_cast<Wanted*>(user);
    for (std::size_t i = 0; i < wanted->lookups->size(); ++i) {
        const Lookup& lookup = (*wanted->lookups)[i];
        if (strcasecmp(section, lookup.section.c_str()) == 0 &&
            strcasecmp(name, lookup.key.c_str()) == 0 && wanted->values[i].empty()) {
            wanted->values[i] = value;
        }
    }
    return 1;
}

void inihParseCold(benchmark::State& state) {
    const BenchFile& file = benchFile();
    for (auto _ : state) {
        Wanted wanted{&file.lookups, std::vector<std::string>(file.lookups.size())};
        ini_parse(file.hostPath.c_str(), keepWanted, &wanted);
        benchmark::DoNotOptimize(wanted.values.data());
    }
}
BENCHMARK(inihParseCold);

#ifdef POCKETLAUNCH_BENCH_GKEYFILE
// GLib's key files: the file parsed into its hash tables, then each value looked up (and freed,
// as its caller must).
void lookUpGKeyFile(GKeyFile* keys, const BenchFile& file) {
    for (const Lookup& lookup : file.lookups) {
        gchar* value =
            g_key_file_get_value(keys, lookup.section.c_str(), lookup.key.c_str(), nullptr);
        benchmark::DoNotOptimize(value);
        g_free(value);
    }
}

void gkeyfileCold(benchmark::State& state) {
    const BenchFile& file = benchFile();
    for (auto _ : state) {
        GKeyFile* keys = g_key_file_new();
        g_key_file_load_from_file(keys, file.hostPath.c_str(), G_KEY_FILE_NONE, nullptr);
        lookUpGKeyFile(keys, file);
        g_key_file_free(keys);
    }
}
BENCHMARK(gkeyfileCold);

void gkeyfileWarm(benchmark::State& state) {
    const BenchFile& file = benchFile();
    GKeyFile* keys = g_key_file_new();
    g_key_file_load_from_file(keys, file.hostPath.c_str(), G_KEY_FILE_NONE, nullptr);
    for (auto _ : state) lookUpGKeyFile(keys, file);
    g_key_file_free(keys);
}
BENCHMARK(gkeyfileWarm);
#endif

#ifdef POCKETLAUNCH_BENCH_INIPARSER
// iniparser: the file parsed into its dictionary, looked up by "section:key".
std::vector<std::string> iniparserNames(const BenchFile& file) {
    std::vector<std::string> names;
    for (const Lookup& lookup : file.lookups) names.push_back(lookup.section + ":" + lookup.key);
    return names;
}

void lookUpIniparser(const dictionary* values, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        benchmark::DoNotOptimize(iniparser_getstring(values, name.c_str(), nullptr));
    }
}

void iniparserCold(benchmark::State& state) {
    const BenchFile& file = benchFile();
    const std::vector<std::string> names = iniparserNames(file);
    for (auto _ : state) {
        dictionary* values = iniparser_load(file.hostPath.c_str());
        lookUpIniparser(values, names);
        iniparser_freedict(values);
    }
}
BENCHMARK(iniparserCold);

void iniparserWarm(benchmark::State& state) {
    const BenchFile& file = benchFile();
    const std::vector<std::string> names = iniparserNames(file);
    dictionary* values = iniparser_load(file.hostPath.c_str());
    for (auto _ : state) lookUpIniparser(values, names);
    iniparser_freedict(values);
}
BENCHMARK(iniparserWarm);
#endif

// One change of a cached file: the splice and the safe save (new file, flush to the disk,
// rename, folder flush).
void settingsSetSafeSave(benchmark::State& state) {
    const BenchFile& file = benchFile();
    releaseSettingsCache();
    int i = 0;
    for (auto _ : state) {
        const char* value = ++i % 2 == 0 ? "value 1015" : "value 9999";
        if (setSetting(file.name.c_str(), "section5", "key_5_15", value) == 0) {
            state.SkipWithError("setSetting failed");
        }
    }
}
BENCHMARK(settingsSetSafeSave)->UseRealTime();

// The same bytes written the old way, cutting the file and writing it, without flushing it to
// the disk: what the safe save costs on top.
void plainRewrite(benchmark::State& state) {
    const BenchFile& file = benchFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeWholeFile(file.name.c_str(), file.text.data(),
                                                static_cast<int>(file.text.size())));
    }
}
BENCHMARK(plainRewrite)->UseRealTime();

// Two processes saving different keys into one file at the same time, each from a fresh cache:
// how many of their keys the file holds at the end, and the time per save.
void twoWritersAtOnce(benchmark::State& state) {
    constexpr int kWriters = 2;
    constexpr int kKeys = 100;
    const BenchFile& file = benchFile();
    const std::string name = std::filesystem::path(file.name).parent_path().string() + "/two.ini";
    double lost = 0;
    for (auto _ : state) {
        releaseSettingsCache();
        clearSettingsFile(name.c_str());
        pid_t writers[kWriters];
        for (int writer = 0; writer < kWriters; ++writer) {
            writers[writer] = fork();
            if (writers[writer] != 0) continue;
            releaseSettingsCache();
            std::string section = "writer" + std::to_string(writer);
            for (int key = 0; key < kKeys; ++key) {
                setSettingInt(name.c_str(), section.c_str(), std::to_string(key).c_str(), key);
            }
            _exit(0);
        }
        for (pid_t writer : writers) waitpid(writer, nullptr, 0);
        releaseSettingsCache();
        for (int writer = 0; writer < kWriters; ++writer) {
            std::string section = "writer" + std::to_string(writer);
            for (int key = 0; key < kKeys; ++key) {
                if (getSetting(name.c_str(), section.c_str(), std::to_string(key).c_str())[0] ==
                    0) {
                    ++lost;
                }
            }
        }
    }
    state.counters["keys_lost_of_200"] =
        benchmark::Counter(lost, benchmark::Counter::kAvgIterations);
    state.counters["time_per_save"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kWriters * kKeys,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(twoWritersAtOnce)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
