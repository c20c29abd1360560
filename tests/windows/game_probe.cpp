// Stands in for the game: records its command line in "game_started.txt" beside itself, runs on
// for a while, then records "game_ended.txt", so a test sees that it outlives the launcher.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr DWORD kRunMilliseconds = 3000;

std::filesystem::path ownFolder() {
    wchar_t name[MAX_PATH];
    return std::filesystem::path(std::wstring(name, GetModuleFileNameW(nullptr, name, MAX_PATH)))
        .parent_path();
}

// The test reads it as bytes; its characters are ASCII.
std::string narrowed(const wchar_t* text) {
    std::string narrow;
    for (; *text != 0; ++text) narrow.push_back(static_cast<char>(*text));
    return narrow;
}

}  // namespace

int main() {
    std::filesystem::path folder = ownFolder();
    std::ofstream(folder / "game_started.txt") << narrowed(GetCommandLineW()) << "\n";
    Sleep(kRunMilliseconds);
    std::ofstream(folder / "game_ended.txt") << "ended\n";
    return 0;
}
