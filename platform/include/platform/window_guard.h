// The single-instance guard of a program that marks itself running with a top-level window:
// looking for the window and making it are two steps, so two copies started together can both
// find none. The guard settles which of them goes on.
#pragma once

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

enum class WindowGuard {
    sole,           // this process holds the guard until the window is destroyed or it ends
    heldElsewhere,  // another process holds it: this copy is not the first
    unavailable,    // no guard can be had here; the caller runs unguarded
};

// Asked once, right after CreateWindowExW made the window of className and title (window is its
// result, null when none was made). When the result is unavailable, says so on standard error.
WindowGuard claimWindowGuard(HWND window, LPCWSTR className, LPCWSTR title);

}  // namespace pocketlaunch::detail
