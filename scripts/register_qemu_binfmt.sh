#!/usr/bin/env bash
# register_qemu_binfmt.sh NAME...: lets the kernel start programs of qemu's NAMEd processors
# (aarch64, arm) through qemu, so that the tests of a cross-built preset, and the programs they
# start in turn, run as ordinary programs (run as root; running it again changes nothing).
# Registrations last until the machine restarts.
set -euo pipefail

binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
for name in "$@"; do
  [ -e "$binfmt/qemu-$name" ] || cat "/usr/lib/binfmt.d/qemu-$name.conf" >"$binfmt/register"
done
