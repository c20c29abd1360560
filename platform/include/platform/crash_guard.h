// The guard that a Windows program's structured exception handling puts around its main code:
// a fault anywhere inside ends the run with a known exit code instead of a crash.
#pragma once

namespace pocketlaunch::detail {

using GuardedBody = int (*)(void* context);

// Runs body(context) and returns its result. A C++ exception that leaves body makes the result
// crashExitCode; a fault inside it (a bad memory access, an illegal instruction, an arithmetic
// fault, abort, a stack overflow, and the like) ends the process at once with crashExitCode,
// without clean-up and without a crash report or dialog of the system's. Before and after body,
// faults are handled as they were.
int runUnderCrashGuard(GuardedBody body, void* context, int crashExitCode);

}  // namespace pocketlaunch::detail
