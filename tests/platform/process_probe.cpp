// A program for the tests to start: it writes what it was given (arguments, session, signal
// mask and dispositions, open descriptors) to "probe_report.txt" in its own folder, then waits
// to be ended, at most a minute. With POCKETLAUNCH_PROBE_END set it also ends by itself, with
// exit code 0, once a file of that name appears in its folder.
#include <dirent.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/host_files.h"

namespace {

// The signal numbers of a mask line in /proc/self/status, each after a blank.
std::string signalsOf(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with(field)) continue;
        unsigned long long mask = std::stoull(line.substr(std::strlen(field)), nullptr, 16);
        std::string numbers;
        for (int s = 1; s <= 64; ++s) {
            // Appended in two steps: GCC 12 at -O3 takes " " + to_string for an overlapping copy.
            if ((mask >> (s - 1)) & 1) numbers.append(" ").append(std::to_string(s));
        }
        return numbers;
    }
    return " unknown";
}

void writeReport(std::FILE* out, int argc, char** argv) {
    std::fprintf(out, "pid %d\nsid %d\n", static_cast<int>(getpid()), static_cast<int>(getsid(0)));
    for (int i = 0; i < argc; ++i) std::fprintf(out, "arg %d %s\n", i, argv[i]);
    // The kernel's own masks: the C library's calls hide the signals it reserves for itself.
    std::fprintf(out, "blocked%s\nignored%s", signalsOf("SigBlk:").c_str(),
                 signalsOf("SigIgn:").c_str());
    std::fprintf(out, "\nfds");
    DIR* fds = opendir("/proc/self/fd");
    while (const dirent* entry = fds != nullptr ? readdir(fds) : nullptr) {
        if (entry->d_name[0] == '.') continue;
        int fd = std::stoi(entry->d_name);
        if (fd == dirfd(fds) || fd == fileno(out)) continue;
        std::fprintf(out, " %s", entry->d_name);
    }
    if (fds != nullptr) closedir(fds);
    std::fprintf(out, "\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string report = executableFolder() + "/probe_report.txt";
    std::string partial = report + ".part";
    std::FILE* out = std::fopen(partial.c_str(), "we");
    if (out == nullptr) return 1;
    writeReport(out, argc, argv);
    std::fclose(out);
    // Appears whole, so that a reader never sees half of it.
    std::rename(partial.c_str(), report.c_str());
    alarm(60);
    const char* end = std::getenv("POCKETLAUNCH_PROBE_END");
    std::string endFile = executableFolder() + "/" + (end != nullptr ? end : "");
    for (;;) {
        if (end != nullptr && access(endFile.c_str(), F_OK) == 0) return 0;
        usleep(10000);
    }
}
