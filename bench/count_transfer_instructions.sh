#!/usr/bin/env bash
# Instructions per source pixel of the transfer fast paths on aarch64: the NEON paths against the
# portable loops they replace, counted by running each case under qemu one instruction at a time.
# A case's count is that of two transfers less that of one (leaving out start-up and filling the
# buffers), at two picture sizes; the difference between the sizes divided by the difference in
# source pixels leaves out the set-up of each call too. An emulator's speed says nothing of a
# device's: no times here.
# Needs the set-up of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/instruction-count
mkdir -p "$out"
sources=(bench/transfer_instructions.cpp support/image/pixel_transfer.cpp
         support/image/pixel_transfer/*.cpp)
for variant in neon portable; do
  defines=()
  [ "$variant" = portable ] && defines=(-DPOCKETLAUNCH_PORTABLE_ONLY)
  aarch64-linux-gnu-g++ -std=c++20 -O3 -DNDEBUG -Wall -Wextra -Wpedantic -Werror -static -I. \
    ${defines[@]+"${defines[@]}"} "${sources[@]}" -o "$out/transfer_$variant"
done

# Instructions executed by one run.
run() {
  qemu-aarch64 -singlestep -d exec,nochain -D "$out/trace.log" "$@"
  grep -c '^Trace' "$out/trace.log"
}

# Instructions of one transfer: program, case, width, height.
count() {
  echo $(($(run "$@" 2) - $(run "$@" 1)))
}

height=12
printf '%-18s %10s %10s\n' case neon portable
for name in bgr-to-rgb rgb-to-bgrx bgrx-to-rgb 555-to-rgb 555-to-bgrx paletted-to-rgb \
            box2-rgb box3-bgrx-to-rgb; do
  row=()
  for variant in neon portable; do
    small=$(count "$out/transfer_$variant" "$name" 96 "$height")
    large=$(count "$out/transfer_$variant" "$name" 480 "$height")
    row+=("$(echo "scale=2; ($large - $small) / ((480 - 96) * $height)" | bc)")
  done
  printf '%-18s %10s %10s\n' "$name" "${row[@]}"
done
rm -f "$out/trace.log"
