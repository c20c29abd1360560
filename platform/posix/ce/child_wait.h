// Waiting for a child process of ours to end.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

namespace pocketlaunch::detail {

// Waits until the child has ended, across interruptions; its status goes to status where that
// is given. False when it cannot be waited for.
inline bool waitForChild(pid_t pid, int* status = nullptr) {
    while (waitpid(pid, status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace pocketlaunch::detail
