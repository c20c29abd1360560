#include "platform/window_guard.h"

#include <cstdio>
#include <string>

namespace pocketlaunch::detail {

// A named mutex in the session's namespace, named after the window's class and title. Its
// handle stays open for the rest of the run; the system releases it when the process ends.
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
        return WindowGuard::unavailable;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return WindowGuard::heldElsewhere;
    }
    return WindowGuard::sole;
}

}  // namespace pocketlaunch::detail
