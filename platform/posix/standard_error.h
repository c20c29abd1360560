// Lines for the user on standard error, which may be closed or a pipe that no one reads.
#pragma once

#include <string_view>

namespace pocketlaunch::detail {

// Writes text to standard error as it stands. A pipe without a reader does not end the process
// by SIGPIPE: the text is lost, and the signal's disposition is left as it was.
void writeStandardError(std::string_view text);

}  // namespace pocketlaunch::detail
