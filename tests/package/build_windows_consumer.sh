#!/usr/bin/env bash
# build_windows_consumer.sh BUILD SCRATCH TOOLCHAIN DEPS: installs the Windows build BUILD into a
# scratch prefix, cross-builds the consumer in windows_consumer/ against it with the toolchain
# file, DEPS (the Windows libraries) among its search roots, and runs it under Wine.
set -euo pipefail
build=$1 scratch=$2 toolchain=$3 deps=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
cmake -S "$here/windows_consumer" -B "$scratch/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_FIND_ROOT_PATH="$deps" -DCMAKE_BUILD_TYPE=Release \
      -Dpocketlaunch_DIR="$(dirname "$(find "$scratch/prefix" -name pocketlaunchConfig.cmake)")" \
      >/dev/null
cmake --build "$scratch/build" -j2
wine "$scratch/build/windows_consumer.exe"
