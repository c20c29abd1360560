// The little of SDL2 that the picture window uses, as SDL2's stable ABI defines it: the demo
// loads libSDL2 when it opens a window, so it builds without SDL2's headers and runs where only
// the library is installed.
#pragma once

#include <cstdint>

namespace sdl {

struct Window;
struct Surface;
struct Rect;

// An event as SDL_WaitEventTimeout writes it; only its type is read.
union Event {
    std::uint32_t type;
    std::uint8_t padding[56];
    void* alignment;  // some events hold pointers
};

constexpr std::uint32_t kInitVideo = 0x20;               // SDL_INIT_VIDEO
constexpr int kWindowPositionCentered = 0x2FFF0000;      // SDL_WINDOWPOS_CENTERED
constexpr std::uint32_t kPixelFormatBgr24 = 0x17401803;  // SDL_PIXELFORMAT_BGR24
constexpr std::uint32_t kQuitEvent = 0x100;              // SDL_QUIT

// The calls, each with its SDL2 name.
struct Calls {
    int (*init)(std::uint32_t flags);     // SDL_Init
    void (*quit)();                       // SDL_Quit
    const char* (*currentVideoDriver)();  // SDL_GetCurrentVideoDriver
    Window* (*createWindow)(const char* title, int x, int y, int width, int height,
                            std::uint32_t flags);  // SDL_CreateWindow
    void (*destroyWindow)(Window* window);         // SDL_DestroyWindow
    Surface* (*windowSurface)(Window* window);     // SDL_GetWindowSurface
    int (*updateWindowSurface)(Window* window);    // SDL_UpdateWindowSurface
    Surface* (*surfaceFrom)(void* pixels, int width, int height, int depth, int pitch,
                            std::uint32_t format);  // SDL_CreateRGBSurfaceWithFormatFrom
    void (*freeSurface)(Surface* surface);          // SDL_FreeSurface
    int (*blit)(Surface* source, const Rect* sourceArea, Surface* target,
                Rect* targetArea);                            // SDL_UpperBlit (SDL_BlitSurface)
    int (*waitEventTimeout)(Event* event, int milliseconds);  // SDL_WaitEventTimeout
};

}  // namespace sdl
