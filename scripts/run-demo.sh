#!/usr/bin/env bash
# The main job: installs what the demo needs, builds the launcher and the demo game (package
# preset: release, no tests), lays out a program folder with the launcher and the demo as
# "install.dat", and starts the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI

./scripts/setup.sh demo
cmake --preset package >/dev/null
cmake --build --preset package --target pocketlaunch_program_folder

folder="$PWD/build/package/program"
cp demo/picture_window.jpg "$folder/picture.jpg"
echo "== starting $folder/launcher"
# The game inherits the pipe into cat, so cat, and with it this script, ends when the game does.
# The script's exit code is the launcher's.
{
  status=0
  "$folder/launcher" || status=$?
  echo "== the launcher has ended with exit code $status; the game runs on"
  exit "$status"
} | cat
