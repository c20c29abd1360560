// CE paths in POSIX form.
#pragma once

#include <algorithm>
#include <string>

namespace pocketlaunch::detail {

// Every backslash becomes a slash; the one root is the same.
inline std::string posixPath(std::string cePath) {
    std::replace(cePath.begin(), cePath.end(), '\\', '/');
    return cePath;
}

}  // namespace pocketlaunch::detail
