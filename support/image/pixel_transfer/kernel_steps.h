// What the vector kernels share: where a row's vector steps may run, and the merge of kept
// destination bytes. Included only by the kernel headers, under their instruction set's target.
#pragma once

#include <cstdint>

#include "support/image/pixel_transfer/rows.h"

namespace pocketlaunch::detail {
namespace {

constexpr std::int64_t ceilDivide(std::int64_t value, std::int64_t by) {
    return value <= 0 ? 0 : (value + by - 1) / by;
}

// The steps of `step` items starting at lowest, lowest + step, ... up to highest; none if
// highest is below lowest.
constexpr PixelSpan stepSpan(std::int64_t lowest, std::int64_t highest, std::int64_t step) {
    if (highest < lowest) return {0, 0};
    return {lowest, lowest + ((highest - lowest) / step + 1) * step};
}

// Fresh bytes where `kept` is 0, the old ones where it is 0xFF; fresh must be 0 in kept lanes.
template <typename V>
POCKETLAUNCH_KERNEL_TARGET inline typename V::Vector mergeKept(typename V::Vector fresh,
                                                               typename V::Vector old,
                                                               typename V::Vector kept) {
    return V::bitOr(fresh, V::bitAnd(old, kept));
}

}  // namespace
}  // namespace pocketlaunch::detail
