// Host-side file helpers shared by the tests: the test program's own folder, whole-file
// reads and writes, and a uniquely named folder removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <random>

#include "platform/windows_ce.h"
#endif

inline std::string executableFolder() {
#ifdef _WIN32
    wchar_t name[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    return std::filesystem::path(std::wstring(name, length)).parent_path().string();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
#endif
}

// A host path with backslashes for slashes, as the system gives the module's name.
inline std::string backslashForm(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// A host path in the library's form, which a backslash starts. On Windows a CE path has no
// drive: it lies on the current one.
inline std::string ceForm(std::string path) {
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
#endif
    return backslashForm(path);
}

inline std::string readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeHostFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A new folder in parent whose name starts with prefix (mode 0700 on POSIX); its path, or empty
// when none could be made.
inline std::string makeUniqueFolder(const std::string& parent, const std::string& prefix) {
#ifdef _WIN32
    // The folder inherits its access from parent; only a new name is needed.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = parent + "/" + prefix + std::to_string(random());
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) return candidate;
    }
    return "";
#else
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : "";
#endif
}

// A fresh folder, removed with everything in it at the end.
class ScratchFolder {
  public:
    // A new folder in parent whose name starts with prefix.
    ScratchFolder(const std::string& parent, const std::string& prefix)
        : path_(makeUniqueFolder(parent, prefix)) {}
    // A new folder under the system's temporary folder.
    ScratchFolder()
        : ScratchFolder(std::filesystem::temp_directory_path().string(), "pocketlaunch-test-") {}
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return path_; }
    std::string name() const { return std::filesystem::path(path_).filename().string(); }
    std::filesystem::path operator/(const std::string& name) const {
        return std::filesystem::path(path_) / name;
    }

  private:
    std::string path_;
};
