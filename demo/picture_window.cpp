/*
 * Loads the picture as a bitmap and reads its description with GetObject. Only when that read
 * succeeds are both handed to the platform's showBitmapWindow. The bitmap is deleted either way.
 */
#include "demo/picture_window.h"

#include "support/image/picture_bitmap.h"

PictureWindowResult showPictureWindow(const char* fileName, int seconds, const char* windowName) {
    HBITMAP bitmap = loadPictureBitmap(nullptr, fileName);
    if (bitmap == nullptr) return PictureWindowResult::NotShown;
    BITMAP rows;
    PictureWindowResult result = PictureWindowResult::NotShown;
    if (GetObject(bitmap, sizeof rows, &rows) == static_cast<int>(sizeof rows)) {
        result = showBitmapWindow(windowName, bitmap, rows, seconds);
    }
    DeleteObject(bitmap);
    return result;
}
