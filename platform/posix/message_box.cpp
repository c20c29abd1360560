#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "narrow_bytes.h"
#include "platform/windows_ce.h"
#include "standard_error.h"

namespace {

bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != 0) return true;
    }
    return false;
}

using ShowSimpleMessageBox = int (*)(std::uint32_t flags, const char* title, const char* message,
                                     void* window);

// SDL2 is loaded on the first box, not at start: a program that shows none never pays for it.
// It stays loaded, since its display libraries do not expect to be unloaded.
ShowSimpleMessageBox loadDialog() {
    static ShowSimpleMessageBox show = [] {
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        return library != nullptr ? reinterpret_cast<ShowSimpleMessageBox>(
                                        dlsym(library, "SDL_ShowSimpleMessageBox"))
                                  : nullptr;
    }();
    return show;
}

}  // namespace

// Every box also goes to standard error, so that it is seen with no display at all. Only the OK
// button is offered, whatever the type asks for.
int WINAPI MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
    using pocketlaunch::detail::narrowBytes;
    std::string narrowText = narrowBytes(text);
    std::string narrowCaption = narrowBytes(caption);
    pocketlaunch::detail::writeStandardError(narrowCaption + ": " + narrowText + "\n");
    if (displayAvailable()) {
        if (ShowSimpleMessageBox show = loadDialog()) {
            show(0, narrowCaption.c_str(), narrowText.c_str(), nullptr);
        }
    }
    return IDOK;
}
