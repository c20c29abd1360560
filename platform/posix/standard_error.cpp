#include "standard_error.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace pocketlaunch::detail {

// SIGPIPE is blocked around the write rather than ignored, so that other threads keep their
// disposition; a SIGPIPE this write raised is taken back before the mask is restored.
bool writeWithoutSigpipe(int descriptor, std::string_view text) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask);

    bool brokenPipe = false;
    while (!text.empty()) {
        ssize_t written = write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            brokenPipe = written < 0 && errno == EPIPE;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (brokenPipe && !alreadyPending) {
        const timespec now = {};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return text.empty();
}

void writeStandardError(std::string_view text) {
    writeWithoutSigpipe(STDERR_FILENO, text);
}

}  // namespace pocketlaunch::detail
