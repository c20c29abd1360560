// Fatal signals end the run from a handler on an alternate signal stack, so that a stack
// overflow is caught too; they are unblocked while the body runs, whatever mask the process was
// started with. The handlers, the stack and the mask are in place only while the body runs.
#include "platform/crash_guard.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};
constexpr std::size_t kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// The handlers run here, so that a stack overflow, which leaves no room on the normal stack, is
// caught as well.
alignas(16) unsigned char alternateStack[64 * 1024];

volatile sig_atomic_t exitCode;

// The program may be in any state, so the process ends through the bare system call: _exit
// may be hooked (a leak checker's hook takes locks the interrupted code may hold).
void endRun(int) {
    syscall(SYS_exit_group, static_cast<int>(exitCode));
}

}  // namespace

namespace pocketlaunch::detail {

int runUnderCrashGuard(GuardedBody body, void* context, int crashExitCode) {
    exitCode = crashExitCode;
    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack_t previousStack;
    sigaltstack(&stack, &previousStack);

    struct sigaction action = {};
    action.sa_handler = endRun;
    action.sa_flags = SA_ONSTACK;
    sigfillset(&action.sa_mask);
    struct sigaction previous[kSignalCount];
    sigset_t fatal;
    sigemptyset(&fatal);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kFatalSignals[i], &action, &previous[i]);
        sigaddset(&fatal, kFatalSignals[i]);
    }
    // A mask inherited from whoever started us must not hold a fault back from the handler.
    sigset_t previousMask;
    sigprocmask(SIG_UNBLOCK, &fatal, &previousMask);

    int result;
    try {
        result = body(context);
    } catch (...) {
        result = crashExitCode;
    }

    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    for (std::size_t i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &previous[i], nullptr);
    sigaltstack(&previousStack, nullptr);
    return result;
}

}  // namespace pocketlaunch::detail
