// Shows a picture file in a desktop window, through the image library's bitmap road.
#pragma once

enum class PictureWindowResult {
    Shown,
    NotShown,        // no display, or the picture or the window could not be made
    LibraryMissing,  // the display library cannot be loaded; the reason went to standard error
};

// Loads the picture with loadPictureBitmap (a relative name lies in the program folder) and,
// when a display is available, shows it at its own size for the given seconds or until the
// window is closed, in a top-level window whose class (WM_CLASS on X) and title are windowName.
PictureWindowResult showPictureWindow(const char* fileName, int seconds, const char* windowName);
