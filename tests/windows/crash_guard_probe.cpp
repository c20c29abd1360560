// Runs one kind of fault under the crash guard, named by the first argument; the guard must end
// the process with exit code 70. "none" returns 5 from the guarded body.
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/crash_guard.h"
#include "platform/windows_ce.h"

namespace {

constexpr int kCrashExitCode = 70;

volatile int zero = 0;
volatile int seven = 7;
int* volatile nowhere = nullptr;

int recurse(int depth) {
    if (zero != 0) return 0;  // never: the compiler may not see the recursion as endless
    volatile char room[4096];
    room[0] = static_cast<char>(depth);
    return recurse(depth + 1) + room[0];
}

int fault(void* context) {
    const char* kind = static_cast<const char*>(context);
    if (std::strcmp(kind, "access") == 0) *nowhere = 1;
    if (std::strcmp(kind, "divide") == 0) return seven / zero;
    if (std::strcmp(kind, "illegal") == 0) __builtin_trap();
    if (std::strcmp(kind, "stack") == 0) return recurse(0);
    if (std::strcmp(kind, "throw") == 0) throw std::runtime_error("escaped");
    if (std::strcmp(kind, "abort") == 0) std::abort();
    return 5;
}

}  // namespace

int main(int argc, char** argv) {
    char none[] = "none";
    return pocketlaunch::detail::runUnderCrashGuard(fault, argc > 1 ? argv[1] : none,
                                                    kCrashExitCode);
}
