// The guard is the window's marker (ce/window_marker.h): CreateWindowExW makes no window without
// it, so having made the window is holding the guard. The kernel drops the marker's lock when
// its last holder ends, so a crash leaves no guard behind.
#include "platform/window_guard.h"

#include "ce/hooks.h"
#include "standard_error.h"

namespace pocketlaunch::detail {

WindowGuard claimWindowGuard(HWND window, LPCWSTR, LPCWSTR) {
    if (markerOfOwnWindow(window) != nullptr) return WindowGuard::Sole;
    if (lastWindowMarkerTake() == MarkerTake::HeldElsewhere) return WindowGuard::HeldElsewhere;
    writeStandardError(
        "No private folder for the marker of a running copy (the runtime folder or ~/.cache is "
        "missing, shared, or not this user's): running without the guard against a second "
        "copy.\n");
    return WindowGuard::Unavailable;
}

// The marker's descriptor stays open in the started program, as descriptor 3 and in no other
// program, and its file stays named when the window is destroyed: the lock lasts while that
// program runs, whatever it does with the descriptor.
void handWindowGuardToNextProcess(HWND window) {
    WindowMarker* marker = markerOfOwnWindow(window);
    if (marker == nullptr) return;
    handToNextProcess(marker->file);
    marker->handedOn = true;
}

// The marker went over when the program started.
void handWindowGuardTo(const PROCESS_INFORMATION&) {}

}  // namespace pocketlaunch::detail
