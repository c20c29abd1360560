// The system's own text for its error codes, for the reasons this layer gives (error_reason.cpp
// defines it).
#pragma once

#include <string>

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// The system's words for an error code, without the full stop and line break it ends with.
std::string systemMessage(DWORD error);

}  // namespace pocketlaunch::detail
