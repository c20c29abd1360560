#!/usr/bin/env bash
# Installs the aarch64 cross toolchain and libraries, and lets the kernel start aarch64 programs
# through qemu, so that the linux-arm64 preset builds and its tests run as ordinary programs
# (run as root; safe to run again).
set -euo pipefail

packages=(
  g++-aarch64-linux-gnu qemu-user qemu-user-binfmt
  libjpeg62-turbo-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libsdl2-dev:arm64
)

dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64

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

# The kernel hands aarch64 programs to qemu: the tests start helper programs of their own,
# which an emulator prefix on the command line would not cover.
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  cat /usr/lib/binfmt.d/qemu-aarch64.conf > "$binfmt/register"
fi
