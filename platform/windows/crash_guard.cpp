// An unhandled-exception filter ends the run for a structured exception, a SIGABRT handler for
// abort(), and the system's own fault dialog is turned off; all only while the body runs.
#include "platform/crash_guard.h"

#include <csignal>

#include "platform/windows_ce.h"

namespace {

volatile LONG exitCode;

// The program may be in any state: the process ends at once, without clean-up.
[[noreturn]] void endRun() {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    ExitProcess(static_cast<UINT>(exitCode));
}

// Every exception that no handler of the program took: access violation, stack overflow,
// illegal instruction, division by zero and the like.
LONG WINAPI endOnUnhandledException(EXCEPTION_POINTERS*) {
    endRun();
}

// abort() raises SIGABRT through the C runtime instead of an exception.
void endOnAbort(int) {
    endRun();
}

}  // namespace

namespace pocketlaunch::detail {

int runUnderCrashGuard(GuardedBody body, void* context, int crashExitCode) {
    exitCode = crashExitCode;
    // Room on the stack for the filter after a stack overflow.
    ULONG stackRoom = 64 * 1024;
    SetThreadStackGuarantee(&stackRoom);
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter =
        SetUnhandledExceptionFilter(endOnUnhandledException);
    auto previousAbort = std::signal(SIGABRT, endOnAbort);
    // No dialog of the system's own for a fault: the exit code reports it.
    UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);

    int result;
    try {
        result = body(context);
    } catch (...) {
        result = crashExitCode;
    }

    SetErrorMode(previousMode);
    std::signal(SIGABRT, previousAbort);
    SetUnhandledExceptionFilter(previousFilter);
    return result;
}

}  // namespace pocketlaunch::detail
