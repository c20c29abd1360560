#include "platform/window_guard.h"

#include <cstdio>
#include <string>

namespace pocketlaunch::detail {

namespace {

// The mutex this process took, for the hand-off to the program it starts.
HANDLE heldMutex = nullptr;

}  // namespace

// A named mutex in the session's namespace, named after the window's class and title. Its
// handle stays open for the rest of the run; the system releases it when the last process that
// holds a handle to it ends. Whether it exists, not who owns it, is what counts.
WindowGuard claimWindowGuard(HWND, LPCWSTR className, LPCWSTR title) {
    std::wstring suffix = std::wstring(className) + L"/" + title;
    // A backslash would name a namespace.
    for (wchar_t& c : suffix) {
        if (c == L'\\') c = L'/';
    }
    std::wstring name = L"Local\\pocketlaunch-window-" + suffix;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    if (mutex == nullptr) {
        std::fputs("single-instance guard unavailable\n", stderr);
        return WindowGuard::Unavailable;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return WindowGuard::HeldElsewhere;
    }
    heldMutex = mutex;
    return WindowGuard::Sole;
}

// The handle goes over once the program has started.
void handWindowGuardToNextProcess(HWND) {}

// The started program gets a handle to the mutex that it does not know of and that its own
// children do not inherit; the system closes it when the program ends.
void handWindowGuardTo(const PROCESS_INFORMATION& process) {
    if (heldMutex == nullptr) return;
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), heldMutex, process.hProcess, &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
}

}  // namespace pocketlaunch::detail
