#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/windows_ce.h"

namespace {

// Byte-for-byte narrowing, as the library converts text.
std::string narrow(LPCWSTR text) {
    std::string result;
    if (text != nullptr) {
        for (; *text != 0; ++text) result.push_back(static_cast<char>(*text & 0xFF));
    }
    return result;
}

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
    std::string narrowText = narrow(text);
    std::string narrowCaption = narrow(caption);
    std::string line = narrowCaption + ": " + narrowText + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    if (displayAvailable()) {
        if (ShowSimpleMessageBox show = loadDialog()) {
            show(0, narrowCaption.c_str(), narrowText.c_str(), nullptr);
        }
    }
    return IDOK;
}
