#include "demo/picture_window.h"

#include <SDL.h>

#include "support/image/picture_bitmap.h"

namespace {

// Without a display named in the environment SDL is not even started (it would only complain).
// With one, SDL may still fall back to drivers that draw nowhere; those do not count.
bool displayAvailable(const char* windowName) {
    if (SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) return false;
    // SDL2 names the X window's class after this, read when the video starts.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", windowName, 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "offscreen") != 0 &&
        SDL_strcmp(driver, "dummy") != 0) {
        return true;
    }
    SDL_Quit();
    return false;
}

void draw(SDL_Window* window, SDL_Surface* picture) {
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (screen == nullptr) return;
    SDL_BlitSurface(picture, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window);
}

// The bitmap's rows (top first, blue, green, red) are drawn straight from its memory.
bool showRows(const char* title, const BITMAP& rows, int seconds) {
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          rows.bmWidth, rows.bmHeight, 0);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        rows.bmBits, rows.bmWidth, rows.bmHeight, 24, rows.bmWidthBytes, SDL_PIXELFORMAT_BGR24);
    bool shown = window != nullptr && picture != nullptr;
    if (shown) {
        Uint32 end = SDL_GetTicks() + static_cast<Uint32>(seconds) * 1000;
        // Drawn again after every event or tenth of a second: a frame drawn before the window was
        // mapped, or covered since, shows up without depending on exposure events.
        for (bool open = true; open && !SDL_TICKS_PASSED(SDL_GetTicks(), end);) {
            draw(window, picture);
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 100) != 0) open = event.type != SDL_QUIT;
        }
    }
    SDL_FreeSurface(picture);
    if (window != nullptr) SDL_DestroyWindow(window);
    return shown;
}

}  // namespace

bool showPictureWindow(const char* fileName, int seconds, const char* windowName) {
    HBITMAP bitmap = loadPictureBitmap(nullptr, fileName);
    if (bitmap == nullptr) return false;
    BITMAP rows;
    bool shown = false;
    if (GetObject(bitmap, sizeof rows, &rows) == static_cast<int>(sizeof rows) &&
        displayAvailable(windowName)) {
        shown = showRows(windowName, rows, seconds);
        SDL_Quit();
    }
    DeleteObject(bitmap);
    return shown;
}
