// Program entry on Windows: the launcher's WinMain, under the crash guard, with the command line
// after the program's own name.
#include "launcher/win_main.h"
#include "platform/crash_guard.h"

namespace {

// What follows the program name, which may be quoted, and the blanks after it.
LPWSTR argumentsOf(LPWSTR commandLine) {
    bool quoted = false;
    for (; *commandLine != 0; ++commandLine) {
        if (*commandLine == L'"') quoted = !quoted;
        if (!quoted && (*commandLine == L' ' || *commandLine == L'\t')) break;
    }
    while (*commandLine == L' ' || *commandLine == L'\t') ++commandLine;
    return commandLine;
}

int runWinMain(void* commandLine) {
    return WinMain(GetModuleHandleW(nullptr), nullptr, static_cast<LPWSTR>(commandLine), SW_SHOW);
}

}  // namespace

int main() {
    return pocketlaunch::detail::runUnderCrashGuard(runWinMain, argumentsOf(GetCommandLineW()),
                                                    pocketlaunch::detail::kExitCrashed);
}
