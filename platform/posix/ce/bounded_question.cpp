/*
 * Asks a yes-or-no question in a forked child, which writes its one-byte answer into a pipe. The
 * parent waits only until a deadline set before the fork, and always reaps any child it started.
 */
#include "bounded_question.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "child_wait.h"

namespace pocketlaunch::detail {

namespace {

// Whether descriptor becomes readable before the deadline, across interruptions.
bool readableBefore(int descriptor, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Rounded up: with 0.4 ms left, poll waits 1 ms instead of 0, which would return before
        // the deadline.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        pollfd wanted{descriptor, POLLIN, 0};
        int ready = poll(&wanted, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return false;
    }
}

}  // namespace

bool askWithin(std::chrono::milliseconds limit, const std::function<bool()>& question) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        char yes = question() ? 1 : 0;
        _exit(write(answer[1], &yes, 1) == 1 ? 0 : 1);
    }
    // With no write end left open here, a child that ends without writing makes the read end
    // report end of file at once instead of waiting out the limit.
    close(answer[1]);
    char yes = 0;
    bool answered =
        child > 0 && readableBefore(answer[0], deadline) && read(answer[0], &yes, 1) == 1;
    close(answer[0]);
    if (child > 0) {
        // Killed first, so the wait below cannot hang on a child still blocked in the question.
        if (!answered) kill(child, SIGKILL);
        waitForChild(child);
    }
    return answered && yes == 1;
}

}  // namespace pocketlaunch::detail
