#!/usr/bin/env bash
# setup.sh PART...: installs the Debian packages a part of the work needs, those not yet
# installed (run as root). Parts:
#   demo     build and run the launcher and the demo game (./scripts/run-demo.sh)
#   package  the packaging preset's build and its packages (cpack)
#   test     the Linux tests: plain, sanitizers, valgrind, fuzzing, the package self-test, and
#            the benchmarks of the release preset
#   windows  the mingw-w64 cross build and its tests under Wine; ./scripts/build-windows-deps.sh
#            then cross-builds its libraries
#   arm64    the aarch64 cross build with Debian's :arm64 libraries, its tests under qemu
#            (adds the arm64 architecture and lets the kernel start aarch64 programs)
#   armhf    the same for 32-bit ARM (hard float) with Debian's :armhf libraries
#   all      every part above
#   fresh-system  debootstrap, for ./scripts/test-in-fresh-system.sh (not in all: the fresh
#            system itself does not need it)
# setup.sh --list PART... prints the packages of the parts instead, one a line.
set -euo pipefail
here=$(dirname "$0")

usage() {
  echo "usage: $0 [--list] demo|package|test|windows|arm64|armhf|all|fresh-system..." >&2
  exit 2
}

# libxcb1-dev gives the headers of the X window look-up; libxcb itself and SDL2, which the demo
# shows its window with, are loaded at run time.
demo=(cmake g++ make libjpeg62-turbo-dev libxcb1-dev libsdl2-2.0-0)
package=("${demo[@]}" icoutils dpkg-dev file)
# xfonts-base gives an X server the fonts SDL2's message box asks for; x11-utils brings xmessage,
# the box's fallback; xdotool finds and closes the box, and xwd (x11-apps) photographs it and the
# picture window; ImageMagick turns the photograph of the Windows picture window into a PPM.
# libyuv, GLib (GKeyFile), iniparser and PhysicsFS are the benchmarks' peers.
# pkg-config finds inih for the benchmarks and feeds the package self-test's pkg-config consumer.
# twm frames windows without EWMH, for the launcher's look-up inside frames.
test=("${package[@]}" pkg-config clang libclang-rt-14-dev libgtest-dev libgmock-dev valgrind
      python3 xvfb x11-apps x11-utils xfonts-base xdotool imagemagick twm
      libbenchmark-dev libstb-dev libinih-dev python3-pil libyuv-dev libglib2.0-dev
      libiniparser-dev libphysfs-dev)
# googletest brings the sources that build-windows-deps.sh cross-builds; dpkg-dev unpacks
# libjpeg-turbo's source package.
windows=(cmake make g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
         binutils-mingw-w64-x86-64 nasm googletest dpkg-dev wine wine64 xvfb)
# A cross build: Debian's cross compiler, qemu, and the target's own libraries, among them the
# C++ run-time that every test program loads under qemu (the cross compiler's copy lies outside
# the emulated system's library path). SDL2's library serves the demo and the picture window.
cross_part() {  # ARCHITECTURE GNU-TRIPLET
  printf '%s\n' cmake make pkg-config "g++-$2" qemu-user qemu-user-binfmt
  printf "%s:$1\n" libjpeg62-turbo-dev libgtest-dev libgmock-dev libsdl2-2.0-0 libxcb1-dev \
    libstdc++6 libgcc-s1
}
mapfile -t arm64 < <(cross_part arm64 aarch64-linux-gnu)
mapfile -t armhf < <(cross_part armhf arm-linux-gnueabihf)
fresh_system=(debootstrap)

list_only=
[ "${1:-}" = --list ] && { list_only=1; shift; }
[ $# -gt 0 ] || usage
wanted=()
foreign=()
for part in "$@"; do
  case $part in
    demo | package | test | windows | arm64 | armhf) parts=("$part") ;;
    fresh-system) parts=(fresh_system) ;;
    all) parts=(demo package test windows arm64 armhf) ;;
    *) usage ;;
  esac
  for p in "${parts[@]}"; do
    declare -n list=$p
    wanted+=("${list[@]}")
    case $p in arm64 | armhf) foreign+=("$p") ;; esac
  done
done
if [ -n "$list_only" ]; then
  printf '%s\n' "${wanted[@]}" | sort -u
  exit 0
fi

for arch in "${foreign[@]}"; do
  dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
done

missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# qemu's names of the processors.
declare -A qemu_name=([arm64]=aarch64 [armhf]=arm)
for arch in "${foreign[@]}"; do
  "$here/register_qemu_binfmt.sh" "${qemu_name[$arch]}"
done
