// The launcher: makes sure it runs only once, starts the game "install.dat" from its own folder
// and ends without waiting for it.
#pragma once

#include "platform/ce_program.h"

namespace pocketlaunch::detail {

// Exit codes. 0 also when another launcher is already running; the others follow sysexits.h.
constexpr int kExitSuccess = 0;
constexpr int kExitGameFileMissing = 66;  // EX_NOINPUT: "install.dat" missing, unreadable or empty
constexpr int kExitCrashed = 70;          // EX_SOFTWARE: the crash guard caught a fault
constexpr int kExitStartFailed = 71;      // EX_OSERR: the game could not be started

}  // namespace pocketlaunch::detail

// The module instance handle, stored first thing by WinMain.
extern HINSTANCE instanceHandle;
// Filled when the game starts; only its handles are used, to close them.
extern PROCESS_INFORMATION gameProcessInfo;

// The launcher's own command line, previous instance and show state are not used.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine,
                   int showCommand);
