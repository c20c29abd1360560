// The transfer routines behind the flattened public entry points, for tests that hold the fast
// paths to the general walk.
#pragma once

#include "support/image/pixel_transfer/layout.h"

// Runs a transfer: a fast path where one fits the layouts, the general walk otherwise.
void transferPixels(const TransferRequest& request);

// Runs a transfer through the general walk only: the reference every fast path must match.
void transferGeneral(const TransferRequest& request);
