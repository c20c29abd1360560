#pragma once

#include "platform/windows_ce.h"

namespace pocketlaunch {

// A modal message box with no owner. Texts longer than 255 characters are shown cut.
int showErrorBox(const char* text, const char* caption, UINT type);

}  // namespace pocketlaunch

#ifndef POCKETLAUNCH_NO_GLOBAL_NAMES
using pocketlaunch::showErrorBox;
#endif
