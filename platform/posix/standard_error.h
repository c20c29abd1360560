// Writing to a pipe that may have no reader, such as a closed standard error.
#pragma once

#include <string_view>

namespace pocketlaunch::detail {

// Writes text to descriptor as it stands. A pipe without a reader does not end the process by
// SIGPIPE: the text is lost, and the signal's disposition is left as it was. False when not
// all of it was written.
bool writeWithoutSigpipe(int descriptor, std::string_view text);

// Lines for the user on standard error.
void writeStandardError(std::string_view text);

}  // namespace pocketlaunch::detail
