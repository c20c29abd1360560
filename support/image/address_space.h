// Whether a block of memory of a size computed in 64 bits can exist here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pocketlaunch::detail {

// Sizes of pictures pass 4 GiB long before they pass 64 bits, so they are computed in 64 bits
// and refused here before malloc, whose size_t would take them short on 32-bit systems. A block
// past PTRDIFF_MAX cannot be indexed from its start, and the C library refuses it too.
inline bool fitsTheAddressSpace(std::uint64_t bytes) {
    return bytes <= static_cast<std::uint64_t>(PTRDIFF_MAX);
}

}  // namespace pocketlaunch::detail
