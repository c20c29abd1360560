// The demo game: the launcher starts it as "install.dat". It shows that it runs, what command
// line it got, and that it outlives the launcher.
#include <unistd.h>

#include <cstdio>

#include "demo/picture_window.h"

namespace {

constexpr int kRunSeconds = 5;

void reportStart(int argc, char** argv) {
    std::printf("demo game: running as process %d in session %d\n", static_cast<int>(getpid()),
                static_cast<int>(getsid(0)));
    std::printf("demo game: command line:");
    for (int i = 1; i < argc; ++i) std::printf(" [%s]", argv[i]);
    std::printf("%s\n", argc > 1 ? "" : " (empty)");
    std::fflush(stdout);
}

// The launcher has ended by now: it does not wait for the game.
void runOn(int seconds) {
    for (int second = 1; second <= seconds; ++second) {
        sleep(1);
        std::printf("demo game: still running after %d s\n", second);
        std::fflush(stdout);
    }
    std::printf("demo game: done\n");
}

}  // namespace

int main(int argc, char** argv) {
    reportStart(argc, argv);
    showPictureWindow("picture.jpg", kRunSeconds);
    runOn(kRunSeconds);
    return 0;
}
