// The guard that a Windows program's structured exception handling puts around its main code:
// a fault anywhere inside ends the run with a known exit code instead of a crash.
#pragma once

namespace pocketlaunch::detail {

using GuardedBody = int (*)(void* context);

// Runs body(context) and returns its result. A C++ exception that leaves body makes the result
// crashExitCode; a fatal signal inside it (segmentation fault, bus error, illegal instruction,
// arithmetic fault, abort, bad system call, trap, stack overflow included) ends the process at
// once with crashExitCode, without clean-up, even when the caller had blocked that signal. The
// signal handlers, the alternate signal stack and the unblocked mask are in place only while
// body runs.
int runUnderCrashGuard(GuardedBody body, void* context, int crashExitCode);

}  // namespace pocketlaunch::detail
