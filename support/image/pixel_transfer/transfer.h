// The transfer behind the flattened public entry points.
#pragma once

#include "support/image/pixel_transfer/layout.h"

namespace pocketlaunch::detail {

// Runs a transfer: a fast path where one fits the layouts, the general walk otherwise.
void transferPixels(const TransferRequest& request);

}  // namespace pocketlaunch::detail
