// What a program written for Windows CE expects of desktop Windows: wide text by default, the
// entry point that takes its command line as wide text, and CE's CreateProcessW. Only the
// project's own programs include it, first: it renames functions, which a library user's program
// must never see. On Linux the CE services are these already.
#pragma once

#ifdef _WIN32

#if defined(_WINDOWS_) && !defined(UNICODE)
#error "platform/ce_program.h must come before <windows.h>"
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#endif  // _WIN32

#include "platform/windows_ce.h"

#ifdef _WIN32

#include <string>

#define WinMain wWinMain

namespace pocketlaunch::detail {

// CE's CreateProcessW takes no start-up information and a command line of the arguments only;
// desktop Windows needs the one and reads the program's name as the first word of the other.
inline BOOL createProcessAsOnCe(LPCWSTR applicationName, LPWSTR commandLine,
                                LPSECURITY_ATTRIBUTES processAttributes,
                                LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                                DWORD creationFlags, void* environment, LPCWSTR currentDirectory,
                                LPSTARTUPINFOW startupInfo,
                                PROCESS_INFORMATION* processInformation) {
    STARTUPINFOW defaultStartup = {};
    defaultStartup.cb = sizeof defaultStartup;
    std::wstring fullCommandLine;
    if (applicationName != nullptr) {
        fullCommandLine = L"\"" + std::wstring(applicationName) + L"\"";
        if (commandLine != nullptr && commandLine[0] != 0) {
            fullCommandLine += L" ";
            fullCommandLine += commandLine;
        }
    } else if (commandLine != nullptr) {
        fullCommandLine = commandLine;
    }
    return CreateProcessW(applicationName, fullCommandLine.data(), processAttributes,
                          threadAttributes, inheritHandles, creationFlags, environment,
                          currentDirectory, startupInfo != nullptr ? startupInfo : &defaultStartup,
                          processInformation);
}

}  // namespace pocketlaunch::detail

#define CreateProcessW pocketlaunch::detail::createProcessAsOnCe

#endif  // _WIN32
