// Loaded into launchers (LD_PRELOAD) by the crowd test, to line them up at the two steps where
// launchers started together meet: taking the window's marker (its first file creation) and
// starting the game. At each step a launcher leaves the file "<step>.<pid>" in the folder named
// by POCKETLAUNCH_GATE and waits until the test opens the FIFO "<step>" there.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

namespace {

// open() reaches the system without going through the openat below.
void waitAtGate(const char* step) {
    const char* folder = std::getenv("POCKETLAUNCH_GATE");
    if (folder == nullptr) return;
    std::string gate = std::string(folder) + "/" + step;
    std::string arrival = gate + "." + std::to_string(getpid());
    close(open(arrival.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    int opened = open(gate.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened >= 0) close(opened);
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int gatedOpenat(const char* name, int folder, const char* path, int flags, mode_t mode) {
    static bool passed = false;
    if ((flags & O_CREAT) != 0 && !passed) {
        passed = true;
        waitAtGate("window");
    }
    using Openat = int (*)(int, const char*, int, ...);
    return next<Openat>(name)(folder, path, flags, mode);
}

}  // namespace

// Both names: built with _FILE_OFFSET_BITS=64 (a distribution's build flags, our own on any
// 32-bit system), glibc's headers turn the launcher's openat, fortified or not, into a call of
// openat64; otherwise it calls openat. On 64-bit glibc the two are one function under two names.
extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    mode_t mode = (flags & O_CREAT) != 0 ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return gatedOpenat("openat", folder, path, flags, mode);
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    mode_t mode = (flags & O_CREAT) != 0 ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return gatedOpenat("openat64", folder, path, flags, mode);
}

extern "C" int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                           const posix_spawnattr_t* attributes, char* const argv[],
                           char* const environment[]) {
    waitAtGate("game");
    using Spawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                          const posix_spawnattr_t*, char* const[], char* const[]);
    return next<Spawn>("posix_spawn")(pid, path, actions, attributes, argv, environment);
}
