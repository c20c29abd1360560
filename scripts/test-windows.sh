#!/usr/bin/env bash
# Builds the windows preset (cross-building its libraries the first time) and runs its tests
# under Wine on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows
source scripts/wine-session.sh
ctest --preset windows -j2
