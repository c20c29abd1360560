#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need (run as root).
# xfonts-base gives an X server the fonts SDL2's message box asks for; x11-utils brings xmessage,
# the box's fallback; xdotool and ImageMagick let a test find, look at and close the box.
# libxcb1-dev gives the headers of the X window look-up (libxcb itself is loaded at run time).
set -euo pipefail

packages=(
  cmake g++ clang libclang-rt-14-dev make pkg-config
  libjpeg62-turbo-dev libsdl2-dev libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libinih-dev python3-pil
  xvfb x11-apps x11-utils xfonts-base xdotool imagemagick valgrind
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nasm
  wine wine64
  dpkg-dev file icoutils python3
)

# The aarch64 cross build of the linux-arm64 preset, with Debian's :arm64 libraries.
dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
packages+=(
  g++-aarch64-linux-gnu qemu-user qemu-user-binfmt
  libjpeg62-turbo-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libsdl2-dev:arm64
  libxcb1-dev:arm64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/register_aarch64_binfmt.sh"
