// Program entry on Linux: what a Windows program's start-up code does before and after WinMain,
// under the crash guard, with the arguments as its command line.
#include <string>

#include "launcher/win_main.h"
#include "platform/crash_guard.h"

// The first byte of the executable's image, which is what a module instance handle points at.
extern "C" const char __ehdr_start;

namespace {

// The arguments after the program name, joined by blanks and widened byte for byte.
std::u16string commandLineOf(int argc, char** argv) {
    std::u16string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine.push_back(u' ');
        for (const char* c = argv[i]; *c != 0; ++c) {
            commandLine.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        }
    }
    return commandLine;
}

int runWinMain(void* commandLine) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(const_cast<char*>(&__ehdr_start));
    return WinMain(instance, nullptr, static_cast<LPWSTR>(commandLine), SW_SHOW);
}

}  // namespace

int main(int argc, char** argv) {
    std::u16string commandLine = commandLineOf(argc, argv);
    return pocketlaunch::detail::runUnderCrashGuard(runWinMain, commandLine.data(),
                                                    pocketlaunch::detail::kExitCrashed);
}
