// Shows a picture file in a desktop window, through the image library's bitmap road.
#pragma once

// Loads the picture with loadPictureBitmap (a relative name lies in the program folder) and,
// when a display is available, shows it at its own size in a window titled with the name for
// the given seconds or until the window is closed. True when the window was shown.
bool showPictureWindow(const char* fileName, int seconds);
