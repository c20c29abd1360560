// Process controls that a user-mode emulator keeps to itself. The aarch64 tests run under
// qemu-user, which the kernel starts for each aarch64 program; qemu 7.2 does not apply an
// address-space limit to the program it runs, refuses to make it a subreaper, and runs the vfork
// of posix_spawn as a fork, so an exec that fails after it never reaches the parent. Each control
// is tried, not assumed: a test skips only where one is really missing, and says why.
// Each function returns "" when the control works, and why the test cannot run otherwise.
#pragma once

#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstddef>
#include <string>

inline std::string addressSpaceLimitMissing() {
#if defined(__SANITIZE_ADDRESS__)
    return "address space cannot be limited here: the sanitizer reserves terabytes";
#else
    rlimit saved{};
    if (getrlimit(RLIMIT_AS, &saved) != 0) return "the address-space limit cannot be read";
    constexpr std::size_t kGiB = std::size_t{1} << 30;
    rlimit low = saved;
    low.rlim_cur = saved.rlim_max == RLIM_INFINITY || saved.rlim_max > kGiB ? kGiB : saved.rlim_max;
    if (setrlimit(RLIMIT_AS, &low) != 0) return "the address-space limit cannot be set";
    void* beyond =
        mmap(nullptr, 2 * kGiB, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    setrlimit(RLIMIT_AS, &saved);
    if (beyond == MAP_FAILED) return "";
    munmap(beyond, 2 * kGiB);
    return "allocations beyond the address-space limit succeed here (qemu-user, which runs the "
           "aarch64 tests, does not apply RLIMIT_AS to the program it runs)";
#endif
}

// Also makes this process the subreaper, where it can be.
inline std::string orphanAdoptionMissing() {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) return "";
    return "orphans cannot be adopted here (qemu-user, which runs the aarch64 tests, refuses "
           "PR_SET_CHILD_SUBREAPER)";
}

inline std::string failedStartReportMissing() {
    char path[] = "/nonexistent/program";
    char* arguments[] = {path, nullptr};
    char* environment[] = {nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, path, nullptr, nullptr, arguments, environment) != 0) return "";
    waitpid(child, nullptr, 0);
    return "posix_spawn reports a failed exec as a started child here (qemu-user, which runs the "
           "aarch64 tests, and valgrind run its vfork as a fork)";
}
