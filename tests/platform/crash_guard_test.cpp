/*
 * Runs bodies under runUnderCrashGuard and checks how each way of ending reaches the caller. A
 * normal return passes its value through, and a thrown exception yields the crash exit code. A
 * fatal signal from a bad write, abort or stack overflow ends the process with that code, so those
 * tests run as gtest death tests in a child. The last two tests check that a SIGSEGV the caller
 * blocked still ends the run, and that the guard leaves the handler, alternate stack and signal
 * mask as it found them.
 */
#include "platform/crash_guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

using pocketlaunch::detail::GuardedBody;
using pocketlaunch::detail::runUnderCrashGuard;

// Distinct from the 7 that returnSeven gives, so a passed-through value cannot be taken for a
// crash.
constexpr int kCrashed = 70;

int returnSeven(void*) {
    return 7;
}

int throwException(void*) {
    throw std::runtime_error("lost");
}

// An address that is not null (the sanitizers would step in first) but never mapped; volatile,
// so that the compiler does not see through it.
volatile std::uintptr_t unmappedAddress = 16;

int writeToUnmappedMemory(void*) {
    volatile int* unmapped = reinterpret_cast<volatile int*>(unmappedAddress);
    *unmapped = 1;
    return 0;
}

int callAbort(void*) {
    std::abort();
}

// Deeper than any stack; volatile, so that the compiler cannot cut the recursion short.
volatile std::int64_t recursionLimit = std::int64_t{1} << 40;

// Each call keeps a 1024-byte frame whose bytes feed the result, so no call can be merged away and
// the stack runs out long before 2^40 calls.
__attribute__((noinline)) int recurseDeeply(volatile char* previous, std::int64_t depth) {
    volatile char frame[1024];
    frame[0] = previous != nullptr ? previous[0] : 1;
    if (depth == recursionLimit) return frame[0];
    return recurseDeeply(frame, depth + 1) + frame[1];
}

int overflowTheStack(void*) {
    return recurseDeeply(nullptr, 0);
}

// Blocks SIGSEGV, as a parent may have left it, and faults under the guard.
int faultWithSegvBlocked() {
    sigset_t segv;
    sigemptyset(&segv);
    sigaddset(&segv, SIGSEGV);
    sigprocmask(SIG_BLOCK, &segv, nullptr);
    return runUnderCrashGuard(writeToUnmappedMemory, nullptr, kCrashed);
}

TEST(CrashGuardTest, ReturnsWhatTheBodyReturns) {
    EXPECT_EQ(runUnderCrashGuard(returnSeven, nullptr, kCrashed), 7);
}

TEST(CrashGuardTest, ExceptionBecomesTheCrashExitCode) {
    EXPECT_EQ(runUnderCrashGuard(throwException, nullptr, kCrashed), kCrashed);
}

TEST(CrashGuardTest, FatalSignalsEndTheProcessWithTheCrashExitCode) {
    for (GuardedBody body : {writeToUnmappedMemory, callAbort, overflowTheStack}) {
        EXPECT_EXIT(runUnderCrashGuard(body, nullptr, kCrashed),
                    ::testing::ExitedWithCode(kCrashed), "");
    }
}

TEST(CrashGuardTest, ASignalTheCallerBlockedStillEndsTheRun) {
    // Whether the guard ends the child itself or returns kCrashed, the child exits with that code.
    EXPECT_EXIT(std::exit(faultWithSegvBlocked()), ::testing::ExitedWithCode(kCrashed), "");
}

TEST(CrashGuardTest, PutsBackTheHandlersAndStackItReplaced) {
    struct sigaction handlerBefore;
    sigaction(SIGSEGV, nullptr, &handlerBefore);
    stack_t stackBefore;
    sigaltstack(nullptr, &stackBefore);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGBUS);
    sigset_t maskBefore;
    sigprocmask(SIG_BLOCK, &blocked, &maskBefore);

    runUnderCrashGuard(returnSeven, nullptr, kCrashed);

    struct sigaction handlerAfter;
    sigaction(SIGSEGV, nullptr, &handlerAfter);
    stack_t stackAfter;
    sigaltstack(nullptr, &stackAfter);
    EXPECT_EQ(handlerAfter.sa_handler, handlerBefore.sa_handler);
    EXPECT_EQ(stackAfter.ss_sp, stackBefore.ss_sp);
    EXPECT_EQ(stackAfter.ss_flags, stackBefore.ss_flags);
    sigset_t maskAfter;
    // Setting maskBefore again also reads back the mask the guard left, which must still block
    // SIGBUS.
    sigprocmask(SIG_SETMASK, &maskBefore, &maskAfter);
    EXPECT_TRUE(sigismember(&maskAfter, SIGBUS));
}

}  // namespace
