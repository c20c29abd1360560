#!/usr/bin/env bash
# Launcher start to exit under Wine against a plain C program that only calls CreateProcessW on
# the same game (a program that ends at once), taking turns, RUNS runs each (default 40).
# Prints the median wall time of each and their ratio. FOLDER names the program folder (default
# launcher-bench), for instance in another script: "Игра – 游戏".
# Usage: bench/windows/run_launcher_bench.sh [RUNS [FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-40}
name=${2:-launcher-bench}

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI
cmake --preset windows >/dev/null
cmake --build --preset windows --target pocketlaunch_launcher launcher_bench_baseline \
    launcher_bench_game >/dev/null
source scripts/wine-session.sh

folder=$(mktemp -d "$TMPDIR/$name.XXXXXX")
cp build/windows/launcher/launcher.exe "$folder/launcher.exe"
cp build/windows/bench/windows/launcher_bench_game.exe "$folder/install.dat"
cp build/windows/bench/windows/launcher_bench_baseline.exe "$folder/baseline.exe"
game="Z:${folder//\//\\}\\install.dat"

# Microseconds from start to exit of one run.
run_once() {
    local start end
    start=$(date +%s%N)
    wine "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

: >"$folder/launcher.times"
: >"$folder/baseline.times"
for _ in $(seq "$runs"); do
    run_once "$folder/launcher.exe" >>"$folder/launcher.times"
    run_once "$folder/baseline.exe" "$game" >>"$folder/baseline.times"
done
launcher=$(median <"$folder/launcher.times")
baseline=$(median <"$folder/baseline.times")
echo "| program | median wall µs under Wine |"
echo "|---|---|"
echo "| launcher.exe | $launcher |"
echo "| CreateProcessW only (C) | $baseline |"
awk -v a="$launcher" -v b="$baseline" 'BEGIN { printf "ratio: %.2fx\n", a / b }'
rm -rf "$folder"
