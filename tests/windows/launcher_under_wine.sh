#!/usr/bin/env bash
# The Windows launcher under Wine on a virtual display: it starts the game, which outlives it and
# keeps a second launcher out while it runs; a second launcher while the first one's hidden
# window exists starts nothing; a missing, empty or
# unstartable game shows its box, found here by its caption, and gives its exit code; a fault
# under the crash guard gives 70.
# Usage: launcher_under_wine.sh launcher.exe game_probe.exe crash_guard_probe.exe scratch-folder
#        game-command-line
set -uo pipefail
launcher=$1 game=$2 crash_probe=$3 scratch=$4 game_arguments=$5
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# A program folder holding the launcher and, when given, the game file.
program_folder() {
    local folder
    folder=$(mktemp -d "$scratch/launcher.XXXXXX")
    cp "$launcher" "$folder/launcher.exe"
    [ $# -gt 0 ] && cp "$1" "$folder/install.dat"
    echo "$folder"
}

# Waits up to 30 s for a window with exactly this title; prints its id.
find_box() {
    local caption=$1 id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Without a window manager nothing takes the focus: the key goes to the box itself.
press_return() {
    xdotool key --window "$1" Return 2>/dev/null
}

# Runs the launcher in folder, expects the box with caption, presses its button and checks the
# exit code.
expect_box() {
    local what=$1 folder=$2 caption=$3 code=$4 box status
    wine "$folder/launcher.exe" &
    local pid=$!
    if box=$(find_box "$caption"); then
        press_return "$box"
    else
        fail "$what: no \"$caption\" box"
    fi
    wait "$pid"
    status=$?
    [ "$status" -eq "$code" ] || fail "$what: exit code $status, expected $code"
}

wait_for_file() {
    for _ in $(seq 300); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The game starts with the fixed command line and runs on after the launcher has ended; while it
# runs it holds the guard, so a second launcher (of another program folder) exits 0 and starts
# nothing; once it has ended the next launcher starts its game.
folder=$(program_folder "$game")
second=$(program_folder "$game")
wine "$folder/launcher.exe"
status=$?
[ "$status" -eq 0 ] || fail "start: exit code $status"
if wait_for_file "$folder/game_started.txt"; then
    # After the quoted program name, the build's command line, if any.
    expected='"'
    [ -n "$game_arguments" ] && expected="\" $game_arguments"
    [[ $(tr -d '\r' <"$folder/game_started.txt") == *"$expected" ]] ||
        fail "start: command line $(cat "$folder/game_started.txt")"
    [ -e "$folder/game_ended.txt" ] && fail "start: the game had ended with the launcher"
    wine "$second/launcher.exe"
    status=$?
    [ "$status" -eq 0 ] || fail "launcher while the game runs: exit code $status"
    [ -e "$folder/game_ended.txt" ] && fail "launcher while the game runs: the game ended first"
    wait_for_file "$folder/game_ended.txt" || fail "start: the game never ended"
    [ -e "$second/game_started.txt" ] && fail "launcher while the game runs: started its game"
    # The file is written just before the game's process ends.
    sleep 1
    wine "$second/launcher.exe"
    wait_for_file "$second/game_started.txt" || fail "launcher after the game ended: no game"
    wait_for_file "$second/game_ended.txt"
else
    fail "start: the game did not start"
fi

# Missing and empty game files, and one that is no program.
expect_box missing "$(program_folder)" "file not found" 66
empty=$(mktemp "$scratch/empty.XXXXXX")
expect_box empty "$(program_folder "$empty")" "file not found" 66
text=$(mktemp "$scratch/text.XXXXXX")
echo "not a program" >"$text"
expect_box "not a program" "$(program_folder "$text")" "CreateProcess" 71

# While a first launcher shows its box, its hidden window exists: a second one exits 0 at once
# without starting its game.
first=$(program_folder)
wine "$first/launcher.exe" &
first_pid=$!
if box=$(find_box "file not found"); then
    second=$(program_folder "$game")
    wine "$second/launcher.exe"
    status=$?
    [ "$status" -eq 0 ] || fail "second launcher: exit code $status"
    sleep 1
    [ -e "$second/game_started.txt" ] && fail "second launcher: started its game"
    press_return "$box"
else
    fail "second launcher: the first showed no box"
fi
wait "$first_pid"

# Every kind of fault under the crash guard ends the run with 70.
for kind in access divide illegal stack throw abort; do
    wine "$crash_probe" "$kind"
    status=$?
    [ "$status" -eq 70 ] || fail "crash guard, $kind: exit code $status"
done
wine "$crash_probe" none
status=$?
[ "$status" -eq 5 ] || fail "crash guard, no fault: exit code $status"

[ "$failures" -eq 0 ] && echo "all launcher checks passed"
exit $((failures > 0))
