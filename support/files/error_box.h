#pragma once

#include "platform/windows_ce.h"

// A modal message box with no owner. Texts longer than 255 characters are shown cut.
int showErrorBox(const char* text, const char* caption, UINT type);
