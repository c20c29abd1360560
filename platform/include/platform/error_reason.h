// Reasons a user can act on, added to a message box's standard-error line.
#pragma once

#include <string>

namespace pocketlaunch::detail {

// Why the last failed system call of this thread failed, in the system's words ("Permission
// denied").
std::string lastSystemError();

// The next message box of this process writes "caption: text: reason" on standard error, while
// the box itself shows its fixed text. Where boxes write no such line (Windows), the reason is
// dropped.
void addReasonToNextBox(const std::string& reason);

}  // namespace pocketlaunch::detail
