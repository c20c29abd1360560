// Whether this process is told of a display to show windows on, on Linux. For the project's own
// programs (the message box, the demo game); not installed: a game built elsewhere writes these
// few lines itself.
#pragma once

#include <cstdlib>

namespace pocketlaunch::detail {

// True when DISPLAY (X) or WAYLAND_DISPLAY names one; whether a server answers there is left to
// whoever connects.
inline bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != 0) return true;
    }
    return false;
}

}  // namespace pocketlaunch::detail
