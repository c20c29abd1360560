/* The yardstick for the launcher's start-up: a plain C program that only starts the game and
   ends. Usage: launcher_baseline GAME */
#include <spawn.h>
#include <sys/types.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    char* arguments[] = {argv[1], "-launched", 0};
    pid_t pid;
    return posix_spawn(&pid, argv[1], 0, 0, arguments, environ) == 0 ? 0 : 1;
}
