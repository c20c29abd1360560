// The single-instance guard of a program that marks itself running with a top-level window:
// looking for the window and making it are two steps, so two copies started together can both
// find none. The guard settles which of them goes on.
#pragma once

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

enum class WindowGuard {
    Sole,           // this process holds the guard, at least while the window exists
    HeldElsewhere,  // another process holds it: this copy is not the first
    Unavailable,    // no guard can be had here; the caller runs unguarded
};

// Asked once, right after CreateWindowExW made the window of className and title (window is its
// result, null when none was made). When the result is unavailable, says so on standard error.
WindowGuard claimWindowGuard(HWND window, LPCWSTR className, LPCWSTR title);

// The guard goes on in the program this process starts, so that it lasts while that program
// runs, whatever the program does; no other program that this process starts gets it. A
// platform hands it over either as the program starts or once it has started, so the hand-off
// takes a call on each side of CreateProcessW; each platform does its part in one.

// Before CreateProcessW, with the window that holds the guard: the program that the next
// CreateProcessW starts gets it, even when the window is destroyed meanwhile.
void handWindowGuardToNextProcess(HWND window);

// After CreateProcessW succeeded, with its result, while the process handle is open.
void handWindowGuardTo(const PROCESS_INFORMATION& process);

}  // namespace pocketlaunch::detail
