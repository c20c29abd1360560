// How this layer starts other programs: never with our signal mask or dispositions.
#pragma once

#include <spawn.h>

namespace pocketlaunch::detail {

// Initialises attributes so that the child starts with no signal blocked and every signal at
// its default, plus the given posix_spawn flags.
void initialiseSpawnAttributes(posix_spawnattr_t& attributes, short flags);

}  // namespace pocketlaunch::detail
