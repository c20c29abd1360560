/* The yardstick for the launcher's start-up: a plain C program that only starts the game and
   ends. With --setsid the game starts in a session of its own, as the launcher starts it.
   Usage: launcher_baseline [--setsid] GAME */
#define _GNU_SOURCE /* POSIX_SPAWN_SETSID */
#include <spawn.h>
#include <string.h>
#include <sys/types.h>

extern char** environ;

int main(int argc, char** argv) {
    int setsid = argc > 2 && strcmp(argv[1], "--setsid") == 0;
    if (argc < 2 + setsid) return 64;
    char* game = argv[1 + setsid];
    char* arguments[] = {game, 0};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (setsid) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid;
    return posix_spawn(&pid, game, 0, &attributes, arguments, environ) == 0 ? 0 : 1;
}
