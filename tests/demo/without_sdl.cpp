// Loaded into the demo game (LD_PRELOAD) by its test: SDL2 then fails to load as it does where the
// library is not installed.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int flags) {
    if (file != nullptr && std::strncmp(file, "libSDL2", 7) == 0) return nullptr;
    using Open = void* (*)(const char*, int);
    static auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    return next(file, flags);
}
