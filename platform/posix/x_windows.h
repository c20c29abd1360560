// Real top-level windows on an X display, so that a game that names its window is found whoever
// started it.
#pragma once

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// True when the X display named by DISPLAY has a top-level window whose WM_CLASS class is
// className and whose title (_NET_WM_NAME, else WM_NAME) is title, both ignoring ASCII case.
// libxcb is loaded only when DISPLAY is set; without it, or without a display to reach, false.
bool xWindowExists(LPCWSTR className, LPCWSTR title);

}  // namespace pocketlaunch::detail
