// The single-instance guard of a program that marks itself running with a top-level window:
// looking for the window and making it are two steps, so two copies started together can both
// find none. The guard settles which of them goes on.
#pragma once

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

enum class WindowGuard {
    Sole,           // this process holds the guard until the window is destroyed or it ends
    HeldElsewhere,  // another process holds it: this copy is not the first
    Unavailable,    // no guard can be had here; the caller runs unguarded
};

// Asked once, right after CreateWindowExW made the window of className and title (window is its
// result, null when none was made). When the result is unavailable, says so on standard error.
WindowGuard claimWindowGuard(HWND window, LPCWSTR className, LPCWSTR title);

// The guard goes on in the program this process starts, so that it lasts while that program
// runs, whatever the program does. POSIX hands a descriptor over when the program starts,
// Windows a handle once it has started, so the hand-off takes a call on each side of
// CreateProcessW; each platform does its part in one of them.

// Before CreateProcessW, with the window that holds the guard. POSIX: the window's marker stays
// open in the program that the next CreateProcessW starts, as descriptor 3 and in no other
// program, and its file is left in place when the window is destroyed.
void handWindowGuardToNextProcess(HWND window);

// After CreateProcessW succeeded, with its result, while the process handle is open. Windows:
// the started process gets a handle to the guard's mutex that it does not know of and that its
// own children do not inherit; the system closes it when the process ends.
void handWindowGuardTo(const PROCESS_INFORMATION& process);

}  // namespace pocketlaunch::detail
