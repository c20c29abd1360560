// One descriptor that CreateProcessW keeps open in the program it starts next, so that what it
// holds (a window marker's lock) lasts while that program runs.
#pragma once

namespace pocketlaunch::detail {

// Where the started program holds it: the first descriptor after the standard streams.
constexpr int kHandedDescriptor = 3;

// descriptor goes on, as kHandedDescriptor and not closed on exec, in the program that the next
// CreateProcessW of this process starts, and in no other.
void handToNextProcess(int descriptor);

}  // namespace pocketlaunch::detail
