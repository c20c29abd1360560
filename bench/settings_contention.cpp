// Eight writers and two readers of one settings file with two names (hard links, so that every
// save is a rewrite in place), each in a process of its own, through the public calls only:
// how many saves were refused (setSetting gave 0) and how many loads waited the whole bound
// (past it a load reads the file as it is), with the longest wait of each. Plain program: it
// measures whole processes. settings_contention [ROUNDS [RUNS]]
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/settings/settings_reader.h"
#include "support/settings/settings_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWriters = 8;
constexpr int kReaders = 2;

// What one process saw, sent to the parent through a pipe.
struct Tally {
    long done = 0;
    long refused = 0;
    double longestSeconds = 0;
};

// The CE form of an absolute path.
std::string ceForm(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Tally writeRounds(const std::string& name, int writer, long rounds) {
    Tally tally;
    std::string section = "writer" + std::to_string(writer);
    for (long round = 0; round < rounds; ++round) {
        std::string key = "key" + std::to_string(round % 50);
        Clock::time_point start = Clock::now();
        if (setSettingInt(name.c_str(), section.c_str(), key.c_str(), static_cast<int>(round)) ==
            0) {
            ++tally.refused;
        }
        ++tally.done;
        tally.longestSeconds = std::max(tally.longestSeconds, secondsSince(start));
    }
    return tally;
}

// True once the parent closed its end of the pipe.
bool closed(int stop) {
    struct pollfd end = {stop, POLLIN, 0};
    return poll(&end, 1, 0) > 0;
}

// Loads the file again and again until the parent closes stop.
Tally readUntilStopped(const std::string& name, int stop) {
    Tally tally;
    const double bound = pocketlaunch::detail::kPlatformLockWaitSeconds;
    while (!closed(stop)) {
        releaseSettingsCache();
        Clock::time_point start = Clock::now();
        getSetting(name.c_str(), "writer0", "key0");
        double waited = secondsSince(start);
        if (waited >= bound) ++tally.refused;
        ++tally.done;
        tally.longestSeconds = std::max(tally.longestSeconds, waited);
    }
    return tally;
}

// Starts work in a child that sends its tally to report.
template <typename Work>
void startTallying(int report, Work work) {
    if (fork() != 0) return;
    Tally tally = work();
    _exit(write(report, &tally, sizeof tally) == sizeof tally ? 0 : 1);
}

// Adds up count tallies from report.
Tally collect(int report, int count) {
    Tally all;
    for (int i = 0; i < count; ++i) {
        Tally one;
        if (read(report, &one, sizeof one) != sizeof one) std::exit(1);
        all.done += one.done;
        all.refused += one.refused;
        all.longestSeconds = std::max(all.longestSeconds, one.longestSeconds);
    }
    return all;
}

void run(const fs::path& folder, long rounds) {
    fs::path first = folder / "linked.ini";
    std::FILE* file = std::fopen(first.c_str(), "wb");
    std::fputs("[start]\r\n", file);
    std::fclose(file);
    fs::create_hard_link(first, folder / "linked.ini.2");
    std::string names[2] = {ceForm(first.string()), ceForm((folder / "linked.ini.2").string())};
    int writerReports[2];
    int readerReports[2];
    int stop[2];
    if (pipe(writerReports) != 0 || pipe(readerReports) != 0 || pipe(stop) != 0) std::exit(1);
    for (int reader = 0; reader < kReaders; ++reader) {
        startTallying(readerReports[1], [&] {
            close(stop[1]);
            return readUntilStopped(names[reader % 2], stop[0]);
        });
    }
    for (int writer = 0; writer < kWriters; ++writer) {
        startTallying(writerReports[1],
                      [&] { return writeRounds(names[writer % 2], writer, rounds); });
    }
    Tally writers = collect(writerReports[0], kWriters);
    close(stop[1]);
    Tally readers = collect(readerReports[0], kReaders);
    while (wait(nullptr) > 0) {
    }
    std::printf(
        "saves %ld refused %ld longest %.3f s | loads %ld waited the bound %ld longest %.3f s\n",
        writers.done, writers.refused, writers.longestSeconds, readers.done, readers.refused,
        readers.longestSeconds);
    fs::remove(first);
    fs::remove(folder / "linked.ini.2");
}

}  // namespace

int main(int argc, char** argv) {
    long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200;
    int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    fs::path folder =
        fs::temp_directory_path() / ("settings_contention_" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (int r = 0; r < runs; ++r) run(folder, rounds);
    fs::remove_all(folder);
    return 0;
}
