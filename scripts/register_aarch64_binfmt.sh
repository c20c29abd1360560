#!/usr/bin/env bash
# Lets the kernel start aarch64 programs through qemu, so that the tests of the linux-arm64
# preset, and the programs they start in turn, run as ordinary programs (run as root; running
# it again changes nothing). Registrations last until the machine restarts.
set -euo pipefail

binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  cat /usr/lib/binfmt.d/qemu-aarch64.conf > "$binfmt/register"
fi
