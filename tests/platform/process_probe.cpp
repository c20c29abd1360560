// A program for the tests to start: it writes what it was given (arguments, session, signal
// mask and dispositions, open descriptors) to "probe_report.txt" in its own folder, then waits
// to be ended, at most a minute.
#include <dirent.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

std::string ownFolder() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string exe(path, static_cast<std::size_t>(length));
    return exe.substr(0, exe.rfind('/'));
}

void writeReport(std::FILE* out, int argc, char** argv) {
    std::fprintf(out, "pid %d\nsid %d\n", static_cast<int>(getpid()), static_cast<int>(getsid(0)));
    for (int i = 0; i < argc; ++i) std::fprintf(out, "arg %d %s\n", i, argv[i]);
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    std::fprintf(out, "blocked");
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&blocked, s) == 1) std::fprintf(out, " %d", s);
    }
    std::fprintf(out, "\nignored");
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction action;
        if (sigaction(s, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
            std::fprintf(out, " %d", s);
        }
    }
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
    std::string report = ownFolder() + "/probe_report.txt";
    std::string partial = report + ".part";
    std::FILE* out = std::fopen(partial.c_str(), "we");
    if (out == nullptr) return 1;
    writeReport(out, argc, argv);
    std::fclose(out);
    // Appears whole, so that a reader never sees half of it.
    std::rename(partial.c_str(), report.c_str());
    alarm(60);
    for (;;) pause();
}
