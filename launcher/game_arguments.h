// The arguments the game gets after its own path: the packager's launcher.ini beside the
// launcher, else the text the launcher was built with.
#pragma once

#include <string>
#include <vector>

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

// The settings file, section and key that replace the build's text for one program folder.
inline constexpr const char* kLauncherSettingsFile = "launcher.ini";

// Windows' limit for a command line, terminator included; the game's holds its quoted path (at
// most kWidePathCapacity - 1 characters), a blank and the arguments.
constexpr int kCommandLineCapacity = 32767;

// The game's arguments as one wide, terminated text, or empty with whyNot set when the text
// cannot be used: a control character, longer than a command line allows, or (on Windows) not
// UTF-8. Such a text is refused whole, never cut.
std::vector<WCHAR> readGameArguments(const char* builtText, std::string& whyNot);

}  // namespace pocketlaunch::detail
