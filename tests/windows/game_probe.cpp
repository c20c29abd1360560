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

// The command line holds the program folder's name, in any script: the test reads it as UTF-8.
std::string narrowed(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    narrow.pop_back();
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
