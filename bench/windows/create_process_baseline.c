/* The yardstick for the launcher's start-up on Windows: a plain C program that only starts the
   game with CreateProcessW, as the launcher does, and ends.
   Usage: create_process_baseline GAME */
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 64;
    wchar_t commandLine[32768];
    wsprintfW(commandLine, L"\"%s\"", argv[1]);
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process;
    if (!CreateProcessW(argv[1], commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                        &process)) {
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
