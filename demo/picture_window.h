// Shows a picture file in a desktop window, through the image library's bitmap road.
#pragma once

#include "platform/windows_ce.h"

enum class PictureWindowResult {
    Shown,
    NotShown,        // no display, or the picture or the window could not be made
    LibraryMissing,  // the display library cannot be loaded; the reason went to standard error
};

// Loads the picture with loadPictureBitmap (a relative name lies in the program folder) and,
// when a display is available, shows it at its own size for the given seconds or until the
// window is closed, in a top-level window whose class (WM_CLASS on X) and title are windowName.
PictureWindowResult showPictureWindow(const char* fileName, int seconds, const char* windowName);

// Each side's window for the loaded picture, whose rows are top first, blue, green, red
// (picture_window_sdl.cpp, picture_window_win32.cpp).
PictureWindowResult showBitmapWindow(const char* windowName, HBITMAP bitmap, const BITMAP& rows,
                                     int seconds);
