// The demo game: the launcher starts it as "install.dat". It shows that it runs, what command
// line it got, and that it outlives the launcher.
#include <chrono>
#include <cstdio>
#include <thread>

#ifdef _WIN32
#include "platform/windows_ce.h"
#else
#include <unistd.h>
#endif

#include "demo/picture_window.h"

namespace {

constexpr int kRunSeconds = 5;

void reportStart(int argc, char** argv) {
#ifdef _WIN32
    std::printf("demo game: running as process %lu\n", GetCurrentProcessId());
#else
    std::printf("demo game: running as process %d in session %d\n", static_cast<int>(getpid()),
                static_cast<int>(getsid(0)));
#endif
    std::printf("demo game: command line:");
    for (int i = 1; i < argc; ++i) std::printf(" [%s]", argv[i]);
    std::printf("%s\n", argc > 1 ? "" : " (empty)");
    std::fflush(stdout);
}

// The launcher has ended by now: it does not wait for the game.
void runOn(int seconds) {
    for (int second = 1; second <= seconds; ++second) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::printf("demo game: still running after %d s\n", second);
        std::fflush(stdout);
    }
    std::printf("demo game: done\n");
}

}  // namespace

int main(int argc, char** argv) {
    reportStart(argc, argv);
    // Named so that a launcher started while the game runs finds it and starts nothing.
    if (showPictureWindow("picture.jpg", kRunSeconds, "game") ==
        PictureWindowResult::LibraryMissing) {
        return 1;
    }
    runOn(kRunSeconds);
    return 0;
}
