#!/usr/bin/env bash
# beside_a_running_game.sh PRESET [CTEST ARGUMENTS...]: runs the preset's tests while a game of
# this user runs, started by the built launcher from a program folder of its own with the user's
# own runtime folder and display, as a developer playing a game meanwhile would have it. The
# tests must pass, and the game must still be the one running, holding the guard, at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
shift
build=build/$preset

fail() { echo "FAIL: $*"; exit 1; }

folder=$(mktemp -d "$PWD/$build/beside-a-game.XXXXXX")
game_pid=
end_game() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap end_game EXIT

cp "$build/launcher/launcher" "$folder/launcher"
# The game notes each start and waits; exec keeps the guard the launcher handed it.
cat >"$folder/install.dat" <<'EOF'
#!/bin/sh
echo $$ >>"$(dirname "$0")/starts"
exec sleep 100000
EOF
chmod +x "$folder/install.dat"

"$folder/launcher" || fail "the launcher of the user's game ended with $?"
for _ in $(seq 100); do
  [ -s "$folder/starts" ] && break
  sleep 0.1
done
game_pid=$(head -n 1 "$folder/starts" 2>/dev/null) || true
[ -n "$game_pid" ] || fail "the user's game did not start"

status=0
ctest --preset "$preset" "$@" || status=$?

kill -0 "$game_pid" 2>/dev/null || fail "the user's game ended while the tests ran"
# Its guard still holds: another start from its folder starts nothing.
"$folder/launcher" || fail "a second launcher of the user's game ended with $?"
sleep 1
[ "$(wc -l <"$folder/starts")" = 1 ] || fail "the user's game was started again: the guard was lost"
[ "$status" = 0 ] || fail "the tests failed beside the user's game"
echo "the tests passed beside the user's game (process $game_pid), which kept running"
