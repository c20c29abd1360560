#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: plain, then under
# AddressSanitizer + UndefinedBehaviorSanitizer, then cross-built for aarch64 and for 32-bit ARM
# under qemu, then the memcheck tests under valgrind, then each fuzz target for a short smoke,
# then the Windows build's tests under Wine. The debug run includes the package self-test (ctest
# label package: install, consumers, packages), all inside the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI

# Each stage's heading says how long the one before it took.
stage_start=$SECONDS
stage() {
  echo "== $1 (the previous step took $((SECONDS - stage_start)) s)"
  stage_start=$SECONDS
}

./scripts/setup.sh all

for preset in debug asan-ubsan; do
  stage "$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  tests=(ctest --preset "$preset")
  # The plain run shows the tests hermetic too: a game of this user runs beside them.
  [ "$preset" = debug ] && tests=(tests/beside_a_running_game.sh debug)
  "${tests[@]}" -j2 -LE memcheck
done

stage "the libraries define no internal name in the global namespace"
./scripts/check_symbols.sh build/debug

for preset in linux-arm64 linux-armhf; do
  stage "$preset: cross-built, every test run through qemu"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j2
done

stage "memcheck: settings and launcher tests under valgrind"
ctest --preset debug -j2 -L memcheck

stage "fuzz smoke"
./fuzz/run_fuzzers.sh 20

stage "windows: cross-built, tests under Wine"
./scripts/test-windows.sh
stage "done"
