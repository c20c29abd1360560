// The reason that addReasonToNextBox gave, for the message box that writes it (message_box.cpp).
#pragma once

#include <string>

namespace pocketlaunch::detail {

// The reason for the box being shown now, empty for none; the box after it has none unless one
// is given again.
std::string takeNextBoxReason();

}  // namespace pocketlaunch::detail
