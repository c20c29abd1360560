// For helper programs that a test starts with piped standard streams and that hold something
// (a window) for it: they say "ready" once it holds, and hold it until the test closes their
// standard input.
#pragma once

#include <unistd.h>

#include <cstdio>

inline void reportReadyAndWaitForInputEnd() {
    std::puts("ready");
    std::fflush(stdout);
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}
