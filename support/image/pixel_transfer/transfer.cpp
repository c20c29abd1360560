// Chooses between the fast paths and the general walk.
#include "support/image/pixel_transfer/transfer.h"

#include "support/image/pixel_transfer/fast.h"
#include "support/image/pixel_transfer/walk.h"

namespace pocketlaunch::detail {

void transferPixels(const TransferRequest& request) {
    // Missing pixels are an empty picture: nothing to read or write.
    if (request.destination.pixels == nullptr || request.source.pixels == nullptr) return;
    const std::optional<TransferWalk> walk = planTransferWalk(request);
    if (walk && !transferFast(request, *walk)) transferGeneral(request);
}

}  // namespace pocketlaunch::detail
