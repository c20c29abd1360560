#!/usr/bin/env bash
# build_consumer.sh WAY SCRATCH FROM CXX: builds the consumer in consumer/ one way and runs it.
#   package     find_package(pocketlaunch) with the installed prefix FROM
#   pkg-config  the compiler fed by pkg-config with the installed prefix FROM
#   source      add_subdirectory of the source tree FROM, as a project of its own: our warnings
#               must stay on our own files, no -Werror, no programs, no SDL2, no install rules
set -euo pipefail
way=$1 scratch=$2 from=$3 cxx=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"

cmake_consumer() {
  cmake -S "$here/consumer" -B "$scratch/build" --no-warn-unused-cli -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_INSTALL_PREFIX="$scratch/prefix" "$@" >/dev/null
  cmake --build "$scratch/build" -j2
  "$scratch/build/strict_consumer"
  "$scratch/build/plain_consumer"
}

# compile_lines FOLDER [EXCEPT]: the compile commands of the sources in FOLDER but not in EXCEPT.
compile_lines() {
  python3 - "$scratch/build/compile_commands.json" "$1" "${2:-//}" <<'PY'
import json, sys
commands, folder, excepted = sys.argv[1:]
for entry in json.load(open(commands)):
    if entry["file"].startswith(folder) and not entry["file"].startswith(excepted):
        print(entry["command"])
PY
}

fail() { echo "FAIL: $*"; exit 1; }

case $way in
package)
  cmake_consumer -DPOCKETLAUNCH_FROM=package -DCMAKE_PREFIX_PATH="$from"
  ;;
pkg-config)
  export PKG_CONFIG_PATH
  PKG_CONFIG_PATH=$(dirname "$(find "$from" -name pocketlaunch.pc)")
  [ "$(pkg-config --modversion pocketlaunch)" = "$(sed -n 's/^#define POCKETLAUNCH_VERSION "\(.*\)"/\1/p' \
       "$(pkg-config --variable=includedir pocketlaunch)/pocketlaunch/version.h")" ] \
    || fail "pkg-config's version is not version.h's"
  flags=$(pkg-config --cflags --libs pocketlaunch)
  [[ $flags != *..* ]] || fail "pkg-config's paths are not clean: $flags"
  # shellcheck disable=SC2046 # pkg-config's output is a list of words
  "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror $(pkg-config --cflags pocketlaunch) \
         "$here/consumer/main.cpp" "$here/consumer/own_names.cpp" -o "$scratch/consumer" \
         $(pkg-config --libs pocketlaunch)
  "$scratch/consumer"
  ;;
source)
  cmake_consumer -DPOCKETLAUNCH_FROM=source -DPOCKETLAUNCH_SOURCE_DIR="$from"

  plain=$(compile_lines "$here/consumer/" | grep -- '-o CMakeFiles/plain_consumer')
  if grep -Eo -- ' -(W[^ ]*|f[^ ]*sanitize[^ ]*)' <<<"$plain"; then
    fail "pocketlaunch's options reach a user's compile line: $plain"
  fi
  if grep -Eo -- " -(I|isystem )($from|$from/platform/include) " <<<"$plain "; then
    fail "the source tree is on a user's include path: $plain"
  fi
  ours=$(compile_lines "$from/" "$here/consumer/")
  [ -n "$ours" ] || fail "no compile command for pocketlaunch's sources"
  if grep -- '-Werror' <<<"$ours"; then
    fail "-Werror on pocketlaunch's sources in a user's build"
  fi
  [ ! -e "$scratch/build/pocketlaunch/launcher" ] || fail "the launcher was built"
  cmake --install "$scratch/build" >/dev/null
  installed=$(cd "$scratch/prefix" && find . -type f | sort)
  [ "$installed" = $'./bin/plain_consumer\n./bin/strict_consumer' ] \
    || fail "a user's install installs more than its own programs: $installed"
  ;;
*)
  fail "unknown way $way"
  ;;
esac
