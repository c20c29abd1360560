// A TGA or JPEG picture file as a 24-bit bitmap that a window can draw.
#pragma once

#include "platform/windows_ce.h"

namespace pocketlaunch {

// Reads the file (a name not beginning with a backslash lies in the program folder) and returns
// a top-down 24-bit bitmap section of the picture's size for the window's device context, or
// nullptr. A missing or unreadable picture shows "file not found", a name with neither ".tga"
// nor ".jpg" "unknown file format". The caller deletes the bitmap with DeleteObject.
HBITMAP loadPictureBitmap(HWND window, const char* fileName);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::loadPictureBitmap;
#endif
