#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/picture_window.h"
#include "demo/sdl_abi.h"
#include "platform/display_named.h"
#include "platform/run_time_library.h"

namespace {

using pocketlaunch::detail::kSdl2Library;

// SDL2 is loaded when a window is first wanted, so the demo runs without it where there is no
// display. Null, with the reason on standard error, when it cannot be loaded.
const sdl::Calls* loadSdl() {
    static const sdl::Calls* loaded = []() -> const sdl::Calls* {
        void* library = pocketlaunch::detail::loadLibrary(kSdl2Library);
        if (library == nullptr) {
            const char* reason = dlerror();
            std::fprintf(stderr,
                         "picture window: SDL2 cannot be loaded (%s); install it (on Debian, "
                         "sudo apt-get install libsdl2-2.0-0)\n",
                         reason != nullptr ? reason : kSdl2Library);
            return nullptr;
        }
        static sdl::Calls calls;
        const char* missing = nullptr;
        auto bind = [&](const char* name, auto& function) {
            if (!pocketlaunch::detail::bindFunction(library, name, function) &&
                missing == nullptr) {
                missing = name;
            }
        };
        bind("SDL_Init", calls.init);
        bind("SDL_Quit", calls.quit);
        bind("SDL_GetCurrentVideoDriver", calls.currentVideoDriver);
        bind("SDL_CreateWindow", calls.createWindow);
        bind("SDL_DestroyWindow", calls.destroyWindow);
        bind("SDL_GetWindowSurface", calls.windowSurface);
        bind("SDL_UpdateWindowSurface", calls.updateWindowSurface);
        bind("SDL_CreateRGBSurfaceWithFormatFrom", calls.surfaceFrom);
        bind("SDL_FreeSurface", calls.freeSurface);
        bind("SDL_UpperBlit", calls.blit);
        bind("SDL_WaitEventTimeout", calls.waitEventTimeout);
        if (missing != nullptr) {
            std::fprintf(stderr, "picture window: %s has no %s (SDL2 2.0.5 or later is needed)\n",
                         kSdl2Library, missing);
            return nullptr;
        }
        return &calls;
    }();
    return loaded;
}

// With a display named, SDL may still fall back to drivers that draw nowhere; those do not count.
bool startVideo(const sdl::Calls& sdl, const char* windowName) {
    // SDL2 names the X window's class after this, read when the video starts.
    setenv("SDL_VIDEO_X11_WMCLASS", windowName, 1);
    if (sdl.init(sdl::kInitVideo) != 0) return false;
    const char* driver = sdl.currentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
        std::strcmp(driver, "dummy") != 0) {
        return true;
    }
    sdl.quit();
    return false;
}

void draw(const sdl::Calls& sdl, sdl::Window* window, sdl::Surface* picture) {
    sdl::Surface* screen = sdl.windowSurface(window);
    if (screen == nullptr) return;
    sdl.blit(picture, nullptr, screen, nullptr);
    sdl.updateWindowSurface(window);
}

// The bitmap's rows (top first, blue, green, red) are drawn straight from its memory.
bool showRows(const sdl::Calls& sdl, const char* title, const BITMAP& rows, int seconds) {
    sdl::Window* window =
        sdl.createWindow(title, sdl::kWindowPositionCentered, sdl::kWindowPositionCentered,
                         rows.bmWidth, rows.bmHeight, 0);
    sdl::Surface* picture = sdl.surfaceFrom(rows.bmBits, rows.bmWidth, rows.bmHeight, 24,
                                            rows.bmWidthBytes, sdl::kPixelFormatBgr24);
    bool shown = window != nullptr && picture != nullptr;
    if (shown) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // Drawn again after every event or tenth of a second: a frame drawn before the window was
        // mapped, or covered since, shows up without depending on exposure events.
        for (bool open = true; open && std::chrono::steady_clock::now() < end;) {
            draw(sdl, window, picture);
            sdl::Event event;
            if (sdl.waitEventTimeout(&event, 100) != 0) open = event.type != sdl::kQuitEvent;
        }
    }
    sdl.freeSurface(picture);
    if (window != nullptr) sdl.destroyWindow(window);
    return shown;
}

}  // namespace

PictureWindowResult showBitmapWindow(const char* windowName, HBITMAP, const BITMAP& rows,
                                     int seconds) {
    if (!pocketlaunch::detail::displayNamed()) return PictureWindowResult::NotShown;
    const sdl::Calls* sdl = loadSdl();
    if (sdl == nullptr) return PictureWindowResult::LibraryMissing;
    if (!startVideo(*sdl, windowName)) return PictureWindowResult::NotShown;
    bool shown = showRows(*sdl, windowName, rows, seconds);
    sdl->quit();
    return shown ? PictureWindowResult::Shown : PictureWindowResult::NotShown;
}
