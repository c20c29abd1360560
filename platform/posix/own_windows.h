// What the window guard asks of the windows this process made (windows.cpp).
#pragma once

#include "platform/windows_ce.h"
#include "window_marker.h"

namespace pocketlaunch::detail {

// The marker of a window this process made and has not destroyed; nullptr for any other handle.
WindowMarker* markerOfOwnWindow(HWND window);
// How taking the marker went for the last CreateWindowExW, which made no window unless Taken.
MarkerTake lastWindowMarkerTake();

}  // namespace pocketlaunch::detail
