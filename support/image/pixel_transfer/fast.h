// Fast paths for the transfers the image library makes most: 1:1 copies between byte-channel
// layouts, 16-bit packed or paletted sources into byte channels, and whole-number box
// downscales, in either walking direction. Each gives the general walk's bytes exactly.
#pragma once

#include "support/image/pixel_transfer/layout.h"

namespace pocketlaunch::detail {

// Runs the transfer if a fast path fits it; false leaves it to the general walk.
bool transferFast(const TransferRequest& request, const TransferWalk& walk);

}  // namespace pocketlaunch::detail
