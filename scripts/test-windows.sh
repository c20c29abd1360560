#!/usr/bin/env bash
# Installs what the Windows build needs, cross-builds its libraries the first time on this machine,
# builds the windows preset and runs its tests under Wine on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI

./scripts/setup.sh windows
./scripts/build-windows-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
source scripts/wine-session.sh
ctest --preset windows -j2
