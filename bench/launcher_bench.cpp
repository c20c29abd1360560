// Start-up cost of the launcher against a plain C program that only starts the same game: wall
// time from start to exit, CPU time and peak memory (ru_maxrss from wait4), taking turns in one
// run; the C program once as it is and once starting the game in its own session, as the
// launcher does. Without a display, then (when DISPLAY is set) on it, where the launcher also
// looks for X windows. Then checks that the launcher loads SDL2 only when it shows a box on a
// display, and libxcb only on a display.
//
// Usage: launcher_bench [runs]   (default 500). For the display cases run it on a display with
// other clients, as a desktop has, or under xvfb-run -a -s -noreset: a bare Xvfb resets itself
// whenever its last client leaves, and the next connection waits some 0.5 s for that.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kWarmUpRounds = 20;

struct Sample {
    double microseconds;     // wall time from start to exit
    double cpuMicroseconds;  // user + system time of the program itself, not of the game
    long maxRssKiB;
};

struct Program {
    const char* name;
    std::vector<std::string> command;
};

struct Folders {
    fs::path root;          // removed at the end
    fs::path program;       // the launcher and install.dat
    fs::path withSettings;  // the same with a launcher.ini that names arguments
    fs::path runtime;       // private runtime folder for the window markers
};

Folders makeFolders() {
    std::string pattern = (fs::temp_directory_path() / "launcher-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
    Folders folders{pattern, fs::path(pattern) / "program", fs::path(pattern) / "settings",
                    fs::path(pattern) / "runtime"};
    fs::create_directory(folders.program);
    fs::create_directory(folders.withSettings);
    fs::create_directory(folders.runtime);
    fs::permissions(folders.runtime, fs::perms::owner_all);
    fs::copy_file(POCKETLAUNCH_LAUNCHER, folders.program / "launcher");
    fs::copy_file(POCKETLAUNCH_BENCH_GAME, folders.program / "install.dat");
    fs::copy_file(POCKETLAUNCH_LAUNCHER, folders.withSettings / "launcher");
    fs::copy_file(POCKETLAUNCH_BENCH_GAME, folders.withSettings / "install.dat");
    std::ofstream(folders.withSettings / "launcher.ini")
        << "[launcher]\r\narguments=--level 3 \"two words\"\r\n";
    return folders;
}

// Starts command; its standard output goes to output when that is not -1, its standard error
// nowhere when quiet.
pid_t start(const std::vector<std::string>& command, int output = -1, bool quiet = false) {
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) std::exit(1);
    return pid;
}

// Reaps every child, the games that launchers left behind included (we are their subreaper),
// so that none runs during the next measurement.
void reapAll() {
    while (waitpid(-1, nullptr, 0) > 0) {
    }
}

// Runs command once through launcher_measure, which is what starts it: a process as large as
// this one would be counted into the command's peak memory.
Sample measure(const std::vector<std::string>& command) {
    std::vector<std::string> measured{POCKETLAUNCH_BENCH_MEASURE};
    measured.insert(measured.end(), command.begin(), command.end());
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) std::exit(1);
    start(measured, channel[1]);
    close(channel[1]);
    // One line: wall and CPU microseconds, peak KiB, exit code. The game holds the pipe open, so
    // read no more.
    char line[128] = {};
    std::size_t length = 0;
    while (length + 1 < sizeof line && read(channel[0], line + length, 1) == 1 &&
           line[length] != '\n') {
        ++length;
    }
    close(channel[0]);
    reapAll();
    Sample sample = {};
    int status = -1;
    if (std::sscanf(line, "%lf %lf %ld %d", &sample.microseconds, &sample.cpuMicroseconds,
                    &sample.maxRssKiB, &status) != 4 ||
        status != 0) {
        std::fprintf(stderr, "%s failed: %s\n", command[0].c_str(), line);
        std::exit(1);
    }
    return sample;
}

template <typename T>
T percentile(std::vector<T> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// The values of one measure over all samples.
template <typename T>
std::vector<T> column(const std::vector<Sample>& samples, T Sample::*measure) {
    std::vector<T> values;
    for (const Sample& s : samples) values.push_back(s.*measure);
    return values;
}

void printRow(const char* name, const std::vector<Sample>& samples) {
    std::vector<double> times = column(samples, &Sample::microseconds);
    std::vector<long> memory = column(samples, &Sample::maxRssKiB);
    std::printf("| %-24s | %7.0f | %7.0f | %7.0f | %7.0f | %7ld | %7ld |\n", name,
                percentile(times, 0.1), percentile(times, 0.5), percentile(times, 0.9),
                percentile(column(samples, &Sample::cpuMicroseconds), 0.5), percentile(memory, 0.5),
                percentile(memory, 1.0));
}

// The ratio of the medians of one measure, launcher over baseline.
template <typename T>
double medianRatio(const std::vector<Sample>& launcher, const std::vector<Sample>& baseline,
                   T Sample::*measure) {
    return static_cast<double>(percentile(column(launcher, measure), 0.5)) /
           static_cast<double>(percentile(column(baseline, measure), 0.5));
}

void compareStartUp(const Folders& folders, int rounds, const std::string& where) {
    std::string game = (folders.program / "install.dat").string();
    const Program programs[] = {
        {"launcher", {(folders.program / "launcher").string()}},
        {"launcher + launcher.ini", {(folders.withSettings / "launcher").string()}},
        {"posix_spawn only (C)", {POCKETLAUNCH_BENCH_BASELINE, game}},
        {"posix_spawn + setsid (C)", {POCKETLAUNCH_BENCH_BASELINE, "--setsid", game}},
    };
    constexpr std::size_t kCount = sizeof programs / sizeof programs[0];
    std::vector<Sample> samples[kCount];
    for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
        // Each round starts with another program, so that none always runs on warm caches.
        for (std::size_t k = 0; k < kCount; ++k) {
            std::size_t which = (static_cast<std::size_t>(round) + k) % kCount;
            Sample sample = measure(programs[which].command);
            if (round >= kWarmUpRounds) samples[which].push_back(sample);
        }
    }
    std::printf("Start-up %s, %d runs each, game of %ju bytes\n\n", where.c_str(), rounds,
                static_cast<std::uintmax_t>(fs::file_size(game)));
    std::printf("| %-24s | %7s | %7s | %7s | %7s | %7s | %7s |\n", "program", "p10 us", "median",
                "p90 us", "CPU us", "RSS KiB", "max KiB");
    std::printf("|%s|---------|---------|---------|---------|---------|---------|\n",
                std::string(26, '-').c_str());
    for (std::size_t k = 0; k < kCount; ++k) printRow(programs[k].name, samples[k]);
    constexpr std::size_t kLaunchers = 2;
    for (std::size_t l = 0; l < kLaunchers; ++l) {
        std::printf("\n%s against each (medians, target 1.5x):\n", programs[l].name);
        for (std::size_t k = kLaunchers; k < kCount; ++k) {
            std::printf("  %-24s wall time %.2fx, CPU time %.2fx, peak memory %.2fx\n",
                        programs[k].name,
                        medianRatio(samples[l], samples[k], &Sample::microseconds),
                        medianRatio(samples[l], samples[k], &Sample::cpuMicroseconds),
                        medianRatio(samples[l], samples[k], &Sample::maxRssKiB));
        }
    }
    std::printf("\n");
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether pid or a process below it has library mapped: a box is shown from a child of the
// launcher's that keeps none of its descriptors, the loader's log among them.
bool mappedBelow(pid_t pid, const char* library) {
    fs::path process = fs::path("/proc") / std::to_string(pid);
    if (fileText(process / "maps").find(library) != std::string::npos) return true;
    std::istringstream children(fileText(process / "task" / std::to_string(pid) / "children"));
    for (pid_t child = 0; children >> child;) {
        if (mappedBelow(child, library)) return true;
    }
    return false;
}

// Runs the launcher with the dynamic loader's file log; true when library was loaded. A box on
// a display waits for a click, so there the launcher is given a moment and then ended.
bool loads(const Folders& folders, const char* library, bool withDisplay) {
    fs::path log = folders.root / "loader";
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", log.c_str(), 1);
    pid_t pid = start({(folders.program / "launcher").string()}, -1, true);
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    fs::path file = log.string() + "." + std::to_string(pid);
    auto loaded = [&] { return fileText(file).find(library) != std::string::npos; };
    bool result = false;
    if (withDisplay) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(result = loaded() || mappedBelow(pid, library)) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
    }
    waitpid(pid, nullptr, 0);
    reapAll();
    result = result || loaded();
    fs::remove(file);
    return result;
}

const char* yesOrNo(bool yes) {
    return yes ? "yes" : "no";
}

void checkLibraryLoading(const Folders& folders, const std::string& display) {
    std::printf("Libraries loaded by the launcher:   SDL2  libxcb\n");
    std::printf("  game started, no display:         %-5s %s\n",
                yesOrNo(loads(folders, "libSDL2", false)),
                yesOrNo(loads(folders, "libxcb", false)));
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
        std::printf("  game started on %-16s  %-5s %s\n", display.c_str(),
                    yesOrNo(loads(folders, "libSDL2", false)),
                    yesOrNo(loads(folders, "libxcb", false)));
        unsetenv("DISPLAY");
    }
    fs::rename(folders.program / "install.dat", folders.program / "game.moved");
    std::printf("  \"file not found\" box, no display: %s\n",
                yesOrNo(loads(folders, "libSDL2", false)));
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
        std::printf("  \"file not found\" box on %-8s  %s\n", display.c_str(),
                    yesOrNo(loads(folders, "libSDL2", true)));
        unsetenv("DISPLAY");
    }
    fs::rename(folders.program / "game.moved", folders.program / "install.dat");
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 500;
    if (runs < 1) return 64;
    const char* display = std::getenv("DISPLAY");
    std::string displayName = display != nullptr ? display : "";
    Folders folders = makeFolders();
    setenv("XDG_RUNTIME_DIR", folders.runtime.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    compareStartUp(folders, runs, "without a display");
    if (!displayName.empty()) {
        setenv("DISPLAY", displayName.c_str(), 1);
        compareStartUp(folders, runs, "on display " + displayName);
        unsetenv("DISPLAY");
    }
    checkLibraryLoading(folders, displayName);
    fs::remove_all(folders.root);
    return 0;
}
