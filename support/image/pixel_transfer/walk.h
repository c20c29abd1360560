// The general resampling walk: the reference every fast path must match, and the plan of its
// fixed-point quantities that the fast paths share.
#pragma once

#include <optional>

#include "support/image/pixel_transfer/layout.h"

namespace pocketlaunch::detail {

// Nothing to walk (an empty source or destination) gives no walk.
std::optional<TransferWalk> planTransferWalk(const TransferRequest& request);

// Runs a transfer through the general walk only.
void transferGeneral(const TransferRequest& request);

}  // namespace pocketlaunch::detail
