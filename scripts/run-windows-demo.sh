#!/usr/bin/env bash
# Builds the Windows program folder, build/windows/program (launcher.exe, the demo game as
# install.dat, picture.jpg), and starts the launcher in it under Wine: on your display, or on a
# virtual one when there is none. The script's exit code is the launcher's.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI

./scripts/setup.sh windows
./scripts/build-windows-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target pocketlaunch_program_folder
if [ -z "${DISPLAY:-}" ]; then
    source scripts/wine-session.sh
else
    export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all
    export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d"
fi
folder="$PWD/build/windows/program"
echo "== starting $folder/launcher.exe under Wine"
status=0
wine "$folder/launcher.exe" || status=$?
echo "== the launcher has ended with exit code $status; the game runs on"
# The virtual display and its Wine server end with this script: let the game run its course
# (about ten seconds) first. Only a game of this script's own Wine prefix counts, not one that
# another session on the machine runs.
game_running() {
    local pid
    for pid in $(pgrep -f 'install\.dat'); do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
            return 0
    done
    return 1
}
if [ -n "${xvfb_pid:-}" ]; then
    for _ in $(seq 60); do
        game_running || break
        sleep 1
    done
fi
exit "$status"
