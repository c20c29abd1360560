#include <string>

#include "platform/windows_ce.h"

std::FILE* openPlatformFile(const char* cePath, const char* mode) {
    std::string path(cePath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // "e" makes the descriptor close-on-exec, so no file of ours reaches the game.
    std::string streamMode = std::string(mode) + "e";
    return std::fopen(path.c_str(), streamMode.c_str());
}
