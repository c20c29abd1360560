/*
 * Finds a program on PATH by taking the first folder, in order, whose entry is executable by this
 * process, and turns names not found into a skip message.
 */
#include "tests/support/tools.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

std::string findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string toolsMissing(const std::vector<std::string>& names) {
    std::string missing;
    for (const std::string& name : names) {
        // Joined with ", ": missing xwd and Xvfb give "needs xwd, Xvfb on PATH ...".
        if (findTool(name).empty()) missing += (missing.empty() ? "" : ", ") + name;
    }
    if (missing.empty()) return "";
    return "needs " + missing + " on PATH (installed by scripts/setup.sh test)";
}
