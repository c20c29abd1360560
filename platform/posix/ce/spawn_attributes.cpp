#include "spawn_attributes.h"

#include <csignal>
#include <cstring>

namespace pocketlaunch::detail {

void initialiseSpawnAttributes(posix_spawnattr_t& attributes, short flags) {
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    // Every bit set: sigfillset leaves out the two signals the C library reserves for its
    // threads, which posix_spawn then leaves ignored in the child.
    std::memset(&signals, 0xFF, sizeof signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(
        &attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

}  // namespace pocketlaunch::detail
