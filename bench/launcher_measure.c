/* Runs one program and prints its wall time and CPU time (user + system) in microseconds, its
   peak memory in KiB and its exit code.
   Usage: launcher_measure PROGRAM [ARGUMENTS...]

   Linked statically and kept tiny on purpose: the kernel counts the memory of the process that
   starts a program into that program's peak (ru_maxrss), so the starter must be small. */
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    struct timespec begin;
    struct timespec end;
    clock_gettime(CLOCK_MONOTONIC, &begin);
    pid_t pid;
    if (posix_spawn(&pid, argv[1], 0, 0, argv + 1, environ) != 0) return 1;
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return 1;
    clock_gettime(CLOCK_MONOTONIC, &end);
    double microseconds =
        (double)(end.tv_sec - begin.tv_sec) * 1e6 + (double)(end.tv_nsec - begin.tv_nsec) / 1e3;
    double cpu = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                 (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    printf("%.1f %.1f %ld %d\n", microseconds, cpu, usage.ru_maxrss,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
