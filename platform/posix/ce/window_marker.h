// The sign that a top-level window of a class and title exists, visible to every process of the
// same user: a file in the user's private runtime folder, write-locked (an open file description
// lock) by the process that holds the window. The kernel drops the lock when the holder closes it
// or dies, so a marker never outlives its window; the file alone means nothing.
#pragma once

#include "platform/windows_ce.h"

namespace pocketlaunch::detail {

struct WindowMarker {
    int folder = -1;  // the private folder, for removing the file
    int file = -1;    // holds the lock
    char name[24] = {};
    // Kept open in a started program, which holds the lock on: the file stays named for it.
    bool handedOn = false;
};

enum class MarkerTake {
    Taken,
    HeldElsewhere,    // another window of the same class and title holds it
    NoPrivateFolder,  // no folder that only this user can change, or one blocked by what no one
                      // may remove
};

// Takes the marker for className and title (ASCII case ignored).
MarkerTake takeWindowMarker(LPCWSTR className, LPCWSTR title, WindowMarker& marker);

// Drops the lock and removes the file, unless the marker was handed on: then the program that
// holds it keeps the file and the lock.
void dropWindowMarker(WindowMarker& marker);

// True while some process holds the marker for className and title.
bool windowMarkerHeld(LPCWSTR className, LPCWSTR title);

}  // namespace pocketlaunch::detail
