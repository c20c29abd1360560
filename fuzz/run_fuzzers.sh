#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset) and runs each for the given number of seconds,
# one after the other, then prints per target the executions, the coverage (cov: edges, ft:
# features) and the crashes found.
#
#   fuzz/run_fuzzers.sh SECONDS [TARGET...]     targets as fuzz/targets.cmake lists them: tga
#                                               jpeg picture_bitmap settings pack transfers (all
#                                               when none is named)
#
# Corpora grow in build/fuzz-corpus/<target> from run to run; seeds come from fuzz/corpus/ and
# from the pictures in tests/data; a target with a dictionary fuzz/<target>.dict gets it.
# Inputs that crash land in build/fuzz-artifacts/<target>/.
# FUZZ_SKIP_BUILD=1 runs what is built already (for several copies of the script at once).
# FUZZ_ARGS adds libFuzzer options. Exit status 1 when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI
root=$(pwd)

read -r -a all_targets < <(sed -n 's/^set(POCKETLAUNCH_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/targets.cmake)
[ ${#all_targets[@]} -gt 0 ] || { echo "no targets in fuzz/targets.cmake" >&2; exit 2; }
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [${all_targets[*]}]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $target "* ]] || { echo "unknown target: $target" >&2; exit 2; }
done

if [ "${FUZZ_SKIP_BUILD:-0}" != 1 ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"
fi

# The pictures of tests/data that each target reads, copied into one seed folder per target.
seed_pictures() {
  case $1 in
    tga) find tests/data -name '*.tga' ;;
    jpeg) find tests/data -name '*.jpg' ;;
    picture_bitmap) find tests/data -name '*.tga' -o -name '*.jpg' ;;
  esac
}

# Targets write their files into their own folder: a copy of the program on a memory file
# system keeps those writes (and their syncs) cheap.
run_root=$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "$root/build")" fuzz-run.XXXXXX)
trap 'rm -rf "$run_root"' EXIT
unset DISPLAY WAYLAND_DISPLAY

results=()
failed=0
for target in "${targets[@]}"; do
  corpus=build/fuzz-corpus/$target
  seeds=build/fuzz-seeds/$target
  artifacts=build/fuzz-artifacts/$target
  mkdir -p "$corpus" "$seeds" "$artifacts"
  seed_pictures "$target" | while read -r picture; do cp -f "$picture" "$seeds/"; done
  seed_dirs=("$seeds")
  [ -d "fuzz/corpus/$target" ] && seed_dirs+=("fuzz/corpus/$target")

  mkdir -p "$run_root/$target"
  cp "build/fuzz/fuzz/fuzz_$target" "$run_root/$target/"
  log=build/fuzz-artifacts/$target.log
  crashes_before=$(find "$artifacts" -type f | wc -l)
  echo "== fuzz_$target for ${seconds}s (log: $log)"
  dictionary=()
  [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
  status=0
  # shellcheck disable=SC2086 # FUZZ_ARGS holds separate options
  "$run_root/$target/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts/" "${dictionary[@]}" ${FUZZ_ARGS:-} \
    "$corpus" "${seed_dirs[@]}" >"$log" 2>&1 || status=$?

  # Logs may hold the bytes of inputs: grep them as text.
  executions=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  coverage=$(grep -a -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  crashes=$(($(find "$artifacts" -type f | wc -l) - crashes_before))
  if [ "$status" -ne 0 ] && [ "$crashes" -eq 0 ]; then crashes=1; fi
  if [ "$crashes" -ne 0 ]; then
    failed=1
    grep -a -E 'ERROR|SUMMARY|fuzz check failed|Test unit written' "$log" | head -5 || true
  fi
  results+=("$(printf '%-16s %12s   %-22s %s' "$target" "${executions:-0}" "${coverage:-none}" "$crashes")")
done

printf '\n%-16s %12s   %-22s %s\n' target executions coverage crashes
printf '%s\n' "${results[@]}"
exit $failed
