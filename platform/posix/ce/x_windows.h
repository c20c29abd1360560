// Real top-level windows on an X display, so that a game that names its window is found whoever
// started it.
#pragma once

#include <chrono>

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// How long connecting to the display and asking it may take in all; past that, only the markers
// count.
constexpr std::chrono::milliseconds kXLookUpLimit{1000};

// True when the X display named by DISPLAY has a top-level window whose WM_CLASS class is
// className and whose title (_NET_WM_NAME, else WM_NAME) is title, both ignoring ASCII case.
// libxcb is loaded only when DISPLAY is set; without it, without a display to reach, or without
// an answer within kXLookUpLimit, false.
bool xWindowExists(LPCWSTR className, LPCWSTR title);

}  // namespace pocketlaunch::detail
