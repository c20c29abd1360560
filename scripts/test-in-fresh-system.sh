#!/usr/bin/env bash
# test-in-fresh-system.sh [COMMAND [ARG...]]: runs a command of this checkout, by default the
# README's test command (./scripts/test.sh), inside a minimal Debian system made for this run
# (run as root). A package that the set-up forgets, and that only an earlier install left on
# this machine, makes the run fail here as it would on a new machine.
#
# The system is debootstrap's minbase of this machine's own release, from the same package
# sources the machine uses; the checkout is bound in at its own path, with a build folder of the
# run's own over build/, and ../shared beside it (read-only) where it exists. The kernel's qemu
# registration is the host's. Only the minimal base is cached between runs, as a tarball; the
# system and its build are removed when the command ends, fails or is interrupted.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
cd "$checkout"
[ "$#" -gt 0 ] || set -- ./scripts/test.sh
[ "$(id -u)" -eq 0 ] || { echo "$0: run as root" >&2; exit 1; }

source scripts/debian-source.sh
arch=$(dpkg --print-architecture)
cache=${POCKETLAUNCH_FRESH_SYSTEM_CACHE:-/var/cache/pocketlaunch/fresh-system}
base="$cache/$debian_suite-$arch-minbase.tar"
runs=${TMPDIR:-/var/tmp}
phase_start=$SECONDS
trap 'exit 130' INT
trap 'exit 143' TERM HUP

phase() {
  echo "== fresh system: $1 ($((SECONDS - phase_start)) s since the last step)"
  phase_start=$SECONDS
}

./scripts/setup.sh fresh-system

# A week-old base is made anew, so its packages stay near the mirror's.
mkdir -p "$cache"
if [ -z "$(find "$base" -mtime -7 2>/dev/null)" ]; then
  made=$(mktemp -d "$runs/fresh-base.XXXXXX")
  trap 'rm -rf --one-file-system "$made"' EXIT
  debootstrap --variant=minbase "$debian_suite" "$made" "$debian_mirror" >"$made.log" 2>&1 ||
    { cat "$made.log" >&2; rm -f "$made.log"; exit 1; }
  rm -f "$made.log"
  tar -C "$made" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf --one-file-system "$made"
  trap - EXIT
  phase "minimal base made by debootstrap"
fi

# A run holds a lock on its folder while it or anything it started lives; a folder whose lock
# is free was left by a run that was killed outright.
for old in "$runs"/fresh-system.*; do
  [ -f "$old/.lock" ] && flock -n "$old/.lock" true && rm -rf --one-file-system "$old"
done
run=$(mktemp -d "$runs/fresh-system.XXXXXX")
root="$run/root"
exec {run_lock}>"$run/.lock"
flock "$run_lock"

# Ends what still runs inside the system (an X server, a Wine server), then removes it. The
# mounts live in a namespace of the run's own, so they end with its last process and the host
# never sees them: removing the folder cannot reach the checkout.
remove_system() {
  local signal pid
  for signal in TERM KILL; do
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -"$signal" "$pid" 2>/dev/null
    done
    sleep 1
  done
  rm -rf --one-file-system "$run"
}
trap remove_system EXIT

mkdir "$root"
tar -C "$root" -xf "$base"
# mktemp made the folder for its owner alone; the system's own users walk from its root too.
chmod 755 "$root"
# The machine's own package sources and the apt settings that say how to reach them.
rm -f "$root/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && cp "$f" "$root$f"
done
for f in /etc/apt/apt.conf.d/*; do
  grep -q '^Acquire::' "$f" 2>/dev/null && cp "$f" "$root$f"
done
cp /etc/resolv.conf /etc/hosts "$root/etc/"
# Packages install no services that would start.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mkdir -p "$root$checkout" "$run/build"
shared="$(dirname "$checkout")/shared"
[ -d "$shared" ] && mkdir -p "$root$shared"
phase "system laid out in $run"

# In the background, so that a signal to this script ends the run at once.
unshare --mount --propagation private env -i root="$root" checkout="$checkout" shared="$shared" \
  build="$run/build" CI="${CI:-}" PATH=/usr/sbin:/usr/bin:/sbin:/bin bash -c '
  set -e
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount --bind "$checkout" "$root$checkout"
  mkdir -p "$root$checkout/build"
  mount --bind "$build" "$root$checkout/build"
  if [ -d "$root$shared" ]; then mount --bind -o ro "$shared" "$root$shared"; fi
  exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    CI="${CI:-}" bash -c "cd \"\$0\" && exec \"\$@\"" "$checkout" "${@}"
' fresh-system "$@" &
status=0
wait "$!" || status=$?
phase "command ended with status $status"
exit "$status"
