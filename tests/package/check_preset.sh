#!/usr/bin/env bash
# check_preset.sh SOURCE SCRATCH: the package preset, configured into SCRATCH, holds no test,
# benchmark or fuzz target, and its launcher carries the whole of Debian's hardening.
set -euo pipefail
source=$1 scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"

fail() { echo "FAIL: $*"; exit 1; }

(cd "$source" && cmake --preset package -B "$scratch" >/dev/null)
[ ! -e "$scratch/CTestTestfile.cmake" ] || fail "the package preset defines tests"
targets=$(cmake --build "$scratch" --target help)
if grep -Ei '_(tests?|bench|fuzz)\b|gtest|benchmark' <<<"$targets"; then
  fail "the package preset builds tests, benchmarks or fuzzers"
fi
cmake --build "$scratch" --target pocketlaunch_launcher >/dev/null
"$here/check_hardening.sh" "$scratch/launcher/launcher" fortify
