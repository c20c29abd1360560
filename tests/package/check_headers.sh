#!/usr/bin/env bash
# check_headers.sh INCLUDE_ROOT: the installed headers under INCLUDE_ROOT must be exactly the
# public ones, which the consumer includes one by one; an internal header installed fails.
set -euo pipefail
root=$1
consumer=$(dirname "$0")/consumer/main.cpp

expected=$(sed -n 's/^#include "\(.*\)"$/\1/p' "$consumer" | sort)
installed=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)

extra=$(comm -13 <(echo "$expected") <(echo "$installed"))
missing=$(comm -23 <(echo "$expected") <(echo "$installed"))
if [ -n "$extra" ] || [ -n "$missing" ]; then
  [ -z "$extra" ] || printf 'installed but not public:\n%s\n' "$extra"
  [ -z "$missing" ] || printf 'public but not installed:\n%s\n' "$missing"
  exit 1
fi
echo "$(echo "$installed" | wc -l) public headers, nothing else"
