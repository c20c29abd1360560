// Message boxes that only report: no dialog waits for a click while tests or fuzzers run.
#pragma once

#ifdef _WIN32
#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// A nonzero answer refuses a window its creation, so MessageBoxW returns at once.
inline LRESULT CALLBACK refuseWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace pocketlaunch::detail

// For the calling thread, for the rest of the run.
inline void hideMessageBoxes() {
    SetWindowsHookExW(WH_CBT, pocketlaunch::detail::refuseWindows, nullptr, GetCurrentThreadId());
}
#else
#include <cstdlib>

// Without a display, MessageBoxW writes its line to standard error only.
inline void hideMessageBoxes() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}
#endif
