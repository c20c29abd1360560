// Shows a picture file in a desktop window, through the image library's bitmap road.
#pragma once

// Loads the picture with loadPictureBitmap (a relative name lies in the program folder) and,
// when a display is available, shows it at its own size for the given seconds or until the
// window is closed, in a top-level window whose class (WM_CLASS on X) and title are windowName.
// True when the window was shown.
bool showPictureWindow(const char* fileName, int seconds, const char* windowName);
