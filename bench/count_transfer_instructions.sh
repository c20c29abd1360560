#!/usr/bin/env bash
# Instructions per source pixel of the transfer fast paths, for every vector path on x86 (AVX2,
# SSSE3, portable; counted by valgrind's callgrind), aarch64 and 32-bit ARM (NEON, portable;
# counted by running under qemu one instruction at a time); POCKETLAUNCH_VECTOR_PATH picks the path (the
# x86 machine must have AVX2 for the first column). A case's count is that of two
# transfers less that of one (leaving out start-up and filling the buffers), at two picture sizes;
# the difference between the sizes divided by the difference in source pixels leaves out the
# set-up of each call too. An emulator's speed says nothing of a device's: no times here.
# Needs the set-up of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/instruction-count
mkdir -p "$out"
sources=(bench/transfer_instructions.cpp support/image/pixel_transfer.cpp
         support/image/pixel_transfer/*.cpp)
flags=(-std=c++20 -O3 -DNDEBUG -Wall -Wextra -Wpedantic -Werror -static -I.)
g++ "${flags[@]}" "${sources[@]}" -o "$out/transfer_x86"
aarch64-linux-gnu-g++ "${flags[@]}" "${sources[@]}" -o "$out/transfer_aarch64"
# The flags of cmake/arm-linux-gnueabihf.cmake.
arm-linux-gnueabihf-g++ "${flags[@]}" -march=armv7-a -mfpu=neon-vfpv4 -mfloat-abi=hard \
  "${sources[@]}" -o "$out/transfer_arm"

# Instructions executed by one run: path, then the program and its arguments.
run() {
  local path="$1"
  shift
  if [[ "$1" == *x86 ]]; then
    POCKETLAUNCH_VECTOR_PATH="$path" valgrind -q --tool=callgrind \
      --callgrind-out-file="$out/callgrind.out" "$@"
    sed -n 's/^summary: //p' "$out/callgrind.out"
  else
    # transfer_aarch64 runs under qemu-aarch64, transfer_arm under qemu-arm.
    POCKETLAUNCH_VECTOR_PATH="$path" "qemu-${1##*_}" -singlestep -d exec,nochain \
      -D "$out/trace.log" "$@"
    grep -c '^Trace' "$out/trace.log"
  fi
}

# Instructions of one transfer: path, program, case, width, height.
count() {
  echo $(($(run "$@" 2) - $(run "$@" 1)))
}

variants=("avx2 transfer_x86" "ssse3 transfer_x86" "portable transfer_x86"
          "neon transfer_aarch64" "portable transfer_aarch64" "neon transfer_arm"
          "portable transfer_arm")
height=8
columns='%-18s %10s %10s %10s %10s %10s %10s %10s\n'
printf "$columns" case "x86 avx2" "x86 ssse3" "x86 port." "a64 neon" "a64 port." "arm neon" \
  "arm port."
for name in bgr-to-rgb rgb-to-bgrx bgrx-to-rgb 555-to-rgb 555-to-bgrx paletted-to-rgb \
            box2-rgb box8-rgb box3-bgrx-to-rgb; do
  row=()
  for variant in "${variants[@]}"; do
    read -r path program <<<"$variant"
    small=$(count "$path" "$out/$program" "$name" 96 "$height")
    large=$(count "$path" "$out/$program" "$name" 480 "$height")
    row+=("$(echo "scale=2; ($large - $small) / ((480 - 96) * $height)" | bc)")
  done
  printf "$columns" "$name" "${row[@]}"
done
rm -f "$out/trace.log" "$out/callgrind.out"
