// The few calls that cross between the CE services on Linux (this folder) and the project's own
// platform calls (platform/posix/), each with the file that defines it, named from
// platform/posix/.
#pragma once

#include <string>

#include "platform/windows_ce.h"
#include "window_marker.h"

namespace pocketlaunch::detail {

// For the window guard (window_guard.cpp), of the windows this process made
// (ce/window_records.cpp):
// The marker of a window this process made and has not destroyed; nullptr for any other handle.
WindowMarker* markerOfOwnWindow(HWND window);
// How taking the marker went for the last CreateWindowExW, which made no window unless Taken.
MarkerTake lastWindowMarkerTake();

// For the window guard, of the programs this process starts (ce/processes.cpp): one descriptor
// that CreateProcessW keeps open in the program it starts next, so that what it holds (a window
// marker's lock) lasts while that program runs.
// Where the started program holds it: the first descriptor after the standard streams.
constexpr int kHandedDescriptor = 3;
// descriptor goes on, as kHandedDescriptor and not closed on exec, in the program that the next
// CreateProcessW of this process starts, and in no other.
void handToNextProcess(int descriptor);

// For the settings lock (file_lock.cpp), of the window markers' folder (ce/window_marker.cpp):
// The folder the markers lie in, which no one but this user can change (made first when create);
// -1 when there is none. Other locks of this user alone lie there too.
int openUserPrivateFolder(bool create);

// For the message box (ce/message_box.cpp), of addReasonToNextBox (error_reason.cpp):
// The reason for the box being shown now, empty for none; the box after it has none unless one
// is given again.
std::string takeNextBoxReason();

}  // namespace pocketlaunch::detail
