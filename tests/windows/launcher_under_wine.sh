#!/usr/bin/env bash
# The Windows launcher under Wine on a virtual display: it starts the game, which outlives it and
# keeps a second launcher out while it runs, from program folders named in several scripts, where
# the library's files work as well; a second launcher while the first one's hidden window exists
# starts nothing; the game gets launcher.ini's arguments, else the build's; a missing, empty or
# unstartable game, or arguments that cannot be used, show their box, found here by its caption,
# give their exit code and leave the reason in gerr.log; a fault under the crash guard gives 70.
# Usage: launcher_under_wine.sh launcher.exe game_probe.exe crash_guard_probe.exe
#        program_folder_probe.exe picture.jpg scratch-folder game-command-line
set -uo pipefail
launcher=$1 game=$2 crash_probe=$3 folder_probe=$4 picture=$5 scratch=$6 game_arguments=$7
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# A program folder holding the launcher and, when given, the game file; named NAME.XXXXXX when
# FOLDER_NAME is set.
program_folder() {
    local folder
    folder=$(mktemp -d "$scratch/${FOLDER_NAME:-launcher}.XXXXXX")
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
# exit code and the line in the error log: the caption, the file, then the reason (REASON when
# set, else any; no log when UNLOGGED is set).
expect_box() {
    local what=$1 folder=$2 caption=$3 code=$4 box status logged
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
    logged=$(tr -d '\r' <"$folder/gerr.log" 2>/dev/null | sed -n 2p)
    if [ -n "${UNLOGGED:-}" ]; then
        [ -z "$logged" ] || fail "$what: logged \"$logged\" where the folder cannot be named"
    elif [[ $logged != "$caption: install.dat: "${REASON:-?}* ]]; then
        fail "$what: logged \"$logged\""
    fi
}

wait_for_file() {
    for _ in $(seq 300); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The game starts with the fixed command line and runs on after the launcher has ended; a box
# in its place is a failure, dismissed so that the checks go on.
# After the quoted program path, the build's arguments, if any.
expected_command='\install.dat"'
[ -n "$game_arguments" ] && expected_command+=" $game_arguments"
expect_start() {
    local what=$1 folder=$2 status box
    wine "$folder/launcher.exe" &
    local pid=$!
    for _ in $(seq 300); do
        [ -e "$folder/game_started.txt" ] && break
        box=$(xdotool search --onlyvisible --name '^(file not found|CreateProcess)$' 2>/dev/null |
              head -n1)
        if [ -n "$box" ]; then
            fail "$what: a box in place of the game"
            press_return "$box"
            break
        fi
        sleep 0.1
    done
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "$what: exit code $status"
    if [ -e "$folder/game_started.txt" ]; then
        [[ $(tr -d '\r' <"$folder/game_started.txt") == *"$expected_command" ]] ||
            fail "$what: command line $(cat "$folder/game_started.txt")"
        [ -e "$folder/game_ended.txt" ] && fail "$what: the game had ended with the launcher"
        wait_for_file "$folder/game_ended.txt" || fail "$what: the game never ended"
        # The game holds the guard until its process is gone, just after that file.
        sleep 1
    else
        fail "$what: the game did not start"
    fi
}

# From folders named with Latin, Cyrillic and CJK letters and an en dash as well: there the
# launcher starts its game, and settings, the log, a pack archive and pictures work.
for name in game 'Café' 'Игра' '游戏' 'Spiel – 2'; do
    folder=$(FOLDER_NAME=$name program_folder "$game")
    expect_start "start from \"$name\"" "$folder"
    cp "$folder_probe" "$folder/probe.exe"
    cp "$picture" "$folder/picture.jpg"
    wine "$folder/probe.exe" || fail "files in \"$name\""
done

# While the game runs it holds the guard, so a second launcher (of another program folder) exits
# 0 and starts nothing; once it has ended the next launcher starts its game.
folder=$(program_folder "$game")
second=$(program_folder "$game")
wine "$folder/launcher.exe"
status=$?
[ "$status" -eq 0 ] || fail "start: exit code $status"
if wait_for_file "$folder/game_started.txt"; then
    [[ $(tr -d '\r' <"$folder/game_started.txt") == *"$expected_command" ]] ||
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

# launcher.ini's arguments follow the quoted path as written.
folder=$(program_folder "$game")
printf '[launcher]\r\narguments=--level 3\r\n' >"$folder/launcher.ini"
expected_command='\install.dat" --level 3' expect_start "arguments from launcher.ini" "$folder"
started=$(tr -d '\r' <"$folder/game_started.txt" 2>/dev/null)
[ "$started" == "\"$(winepath -w "$folder")\\install.dat\" --level 3" ] ||
    fail "arguments from launcher.ini: command line $started"
folder=$(program_folder "$game")
printf '[launcher]\r\narguments=--level\t3\r\n' >"$folder/launcher.ini"
REASON="launcher.ini: the arguments hold a control character" \
    expect_box "arguments with a control character" "$folder" "CreateProcess" 71

# A folder whose UTF-8 name is too long for the library's 260-byte paths while its UTF-16 name
# fits the system's 260 characters: the game is refused as missing, never looked for under a
# cut path. Two names of 60 letters of 3 bytes each, under a short enough scratch folder.
long_name=$(printf '游%.0s' $(seq 60))
if [ "${#scratch}" -lt 100 ]; then
    mkdir -p "$scratch/$long_name"
    UNLOGGED=1 expect_box "folder too long for UTF-8" \
        "$(FOLDER_NAME="$long_name/$long_name" program_folder "$game")" "file not found" 66
else
    echo "skipped the folder too long for UTF-8: the scratch folder's path is too long itself"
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
