#!/usr/bin/env bash
# check_hardening.sh PROGRAM [fortify]: PROGRAM carries Debian's hardening, as readelf shows it:
# a position-independent executable with full RELRO and immediate binding that calls the stack
# protector, and with "fortify" the fortified libc calls too (an optimised build's).
set -euo pipefail
program=$1 fortify=${2:-}

fail() { echo "FAIL: $program: $*"; exit 1; }

header=$(readelf --file-header --wide "$program")
segments=$(readelf --program-headers --wide "$program")
dynamic=$(readelf --dynamic --wide "$program")
symbols=$(readelf --dyn-syms --wide "$program")

grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || fail "not position-independent"
grep -Eq 'FLAGS_1.*PIE' <<<"$dynamic" || fail "no PIE flag"
grep -q 'GNU_RELRO' <<<"$segments" || fail "no RELRO segment"
grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "no immediate binding (BIND_NOW)"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
if [ "$fortify" = fortify ]; then
  grep -Eq '__[a-z_]+_chk(@|$| )' <<<"$symbols" || fail "no fortified libc call"
fi
echo "$(basename "$program"): PIE, full RELRO, BIND_NOW, stack protector${fortify:+, fortified}"
