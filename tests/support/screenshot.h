// Photographs of windows on the current X display (DISPLAY), taken with xwd.
#pragma once

#include <string>

#include "tests/support/pictures.h"

// How the window is named: by its title (WM_NAME) or by its X id.
enum class WindowBy { Title, Id };

// The window's pixels as red, green and blue samples (depth 3), top row first; an empty
// picture while there is no such window, or for a display that is not true colour in 32-bit
// pixels.
Pnm screenshot(WindowBy by, const std::string& window);
