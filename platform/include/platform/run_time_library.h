// Libraries loaded at run time, on first need: a program that never needs one runs without it.
// For the project's own programs on Linux (the CE services, the demo game); not installed: a game
// built elsewhere calls dlopen and dlsym itself.
#pragma once

#include <dlfcn.h>

namespace pocketlaunch::detail {

// SDL2's library, for the message box and the demo's picture window.
inline constexpr const char* kSdl2Library = "libSDL2-2.0.so.0";

// The library of that file name, or null with the reason in dlerror(). It stays loaded: display
// libraries do not expect to be unloaded.
inline void* loadLibrary(const char* fileName) {
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

// Points function at the library's function of that name; false when it has none.
template <typename Function>
bool bindFunction(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace pocketlaunch::detail
