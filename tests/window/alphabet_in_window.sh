#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A game played in the real window by a child who presses the key with the letter of each
# visitor's sign printed on it, whatever the system's keyboard layout is: a Latin lower-case
# game on the Russian layout, or a Russian lower-case game on the US layout, without right
# Ctrl. The window title must show the alphabet the keys give: the system layout's on the
# title pages and in the name entry, the game's during the game. After some visitors let in,
# Backspace ends the game; the record file must then hold the name typed and the score of
# every visitor let in with no wrong key, less 1 for the Backspace. (The keyboard table is
# tested key by key by the unit tests; whole games to the parade by the headless runner's
# scenarios.)
#
#   alphabet_in_window.sh KTOTAM READ_SIGN KEY_CODES latin-on-ru|russian-on-us|both [SHOT_DIR]
#
# READ_SIGN is the window-sign tool, which reads the waiting visitor's character from a
# screenshot; KEY_CODES the build's list of the key each letter is printed on (from the
# game's keyboard table); "both" plays the two cases at once, each on a display of its own,
# and fails when either fails. Exits 77 (skipped) when Xvfb, xdotool, setxkbmap or
# ImageMagick is missing.
set -u

usage="usage: alphabet_in_window.sh KTOTAM READ_SIGN KEY_CODES latin-on-ru|russian-on-us|both [SHOT_DIR]"
KTOTAM=${1:?$usage}
READ_SIGN=${2:?$usage}
KEY_CODES=${3:?$usage}
CASE=${4:?$usage}
SHOTS=${5:-}
if [ "$CASE" = both ]; then
    logs=$(mktemp -d)
    pids=()
    for one in latin-on-ru russian-on-us; do
        shots=""
        [ -n "$SHOTS" ] && { shots="$SHOTS/$one"; mkdir -p "$shots"; }
        "$0" "$KTOTAM" "$READ_SIGN" "$KEY_CODES" "$one" ${shots:+"$shots"} >"$logs/$one" 2>&1 &
        pids+=($!)
    done
    status=0
    for pid in "${pids[@]}"; do
        wait "$pid"
        s=$?
        [ "$s" -ne 0 ] && [ "$s" -ne 77 ] && status=1
        [ "$s" -eq 77 ] && [ "$status" -eq 0 ] && status=77
    done
    for one in latin-on-ru russian-on-us; do
        echo "--- $one"
        cat "$logs/$one"
    done
    rm -rf "$logs"
    exit "$status"
fi
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
x_need Xvfb xdotool setxkbmap import od
KTOTAM=$(realpath "$KTOTAM")
READ_SIGN=$(realpath "$READ_SIGN")

# The key each letter is printed on, by its KeyboardEvent.code name (KEY_CODE), and the X
# keycodes of those keys: the keyboard's, whatever the layout.
# shellcheck source=/dev/null
source "$KEY_CODES"
declare -A X_KEYCODE=(
    [KeyQ]=24 [KeyW]=25 [KeyE]=26 [KeyR]=27 [KeyT]=28 [KeyY]=29 [KeyU]=30 [KeyI]=31 [KeyO]=32
    [KeyP]=33 [BracketLeft]=34 [BracketRight]=35
    [KeyA]=38 [KeyS]=39 [KeyD]=40 [KeyF]=41 [KeyG]=42 [KeyH]=43 [KeyJ]=44 [KeyK]=45 [KeyL]=46
    [Semicolon]=47 [Quote]=48 [Backquote]=49
    [KeyZ]=52 [KeyX]=53 [KeyC]=54 [KeyV]=55 [KeyB]=56 [KeyN]=57 [KeyM]=58 [Comma]=59 [Period]=60
)
# The X keycode of the key with the letter printed on it, or nothing.
x_key_for() {
    local code=${KEY_CODE[$1]:-}
    [ -n "$code" ] && [ -n "${X_KEYCODE[$code]:-}" ] && echo "${X_KEYCODE[$code]}"
}
case $CASE in
latin-on-ru)
    LAYOUT=ru MENU=2 MODE=2 WEIGHT=14 SYSTEM=РУС GAME=LAT
    NAME=тест NAME_BYTES="226 165 225 226" # from the Russian layout, in code page 866
    ;;
russian-on-us)
    LAYOUT=us MENU=1 MODE=1 WEIGHT=16 SYSTEM=LAT GAME=РУС
    NAME=kid NAME_BYTES="107 105 100"
    ;;
*) echo "$usage"; exit 2 ;;
esac
# Enough visitors for some letters through the window; the game's end comes with Backspace.
VISITORS=4

x_start
setxkbmap -layout us || fail "setxkbmap does not work on $DISPLAY"
mkdir "$SCRATCH/play"
cd "$SCRATCH/play" || fail "no scratch directory"
export XDG_DATA_HOME="$SCRATCH/data"
x_launch 30 "the program" "$SCRATCH/game.log" "$KTOTAM"
x_focus
# The system's layout as the player set it, once the program watches the keyboard.
setxkbmap -layout "$LAYOUT" || fail "setxkbmap -layout $LAYOUT"

title() { xdotool getwindowname "$WINDOW"; }
title_has() { title | grep -q "$1"; }
# Waits up to 10 s for the window title to show the alphabet.
title_shows() {
    x_until 10 title_has "$1" || fail "$2: the window title is «$(title)», not with $1"
}

x_settle "" 60 || fail "the title screen did not settle"
title_shows "$SYSTEM" "the title pages on the $LAYOUT layout"
x_step title-page-2 retry Return
x_step title-page-3 retry Return
x_step menu retry Return
x_step second-menu retry "$MENU"
xdotool key 1
title_shows "$GAME" "the game on the $LAYOUT layout"
x_shot game

# Each waiting visitor's character, read from the window, typed on the key that has it
# printed.
x_let_in "$VISITORS" 90 "$MODE" || fail "not all $VISITORS visitors let in within 90 s"
echo "typed the keys of $VISITORS signs"

# Backspace ends the game; the results, then the name entry, which waits.
x_end_game
x_settle "" 30 || fail "the name entry did not settle"
x_shot name-entry
title_shows "$SYSTEM" "the name entry on the $LAYOUT layout"
for ((i = 0; i < ${#NAME}; ++i)); do
    key=$(x_key_for "${NAME:i:1}") || fail "no key for «${NAME:i:1}» of the name"
    xdotool key "$key"
    sleep 0.15
done
x_step record-table no Return
x_step play-again no Return
# The key marked Н (Y on QWERTY) answers no on either layout: the program ends.
xdotool key 29
x_wait_exit 30 || fail "the program did not end within 30 s of the last answer"
[ "$X_STATUS" -eq 0 ] || { cat "$SCRATCH/game.log"; fail "the program ended with status $X_STATUS"; }

# The record: 13 of 16 bytes, the name field (code page 866) and a 16-bit score.
RECORD=$XDG_DATA_HOME/ktotam/ZARN1-R.REC
[ -f "$RECORD" ] || fail "no record file"
# Each visitor let in scores the mode's weight; the Backspace that ends the game costs 1.
want=$((WEIGHT * VISITORS - 1))
found=$(od -An -v -t u1 -w16 "$RECORD" | awk -v name="$NAME_BYTES" '{
    n = split(name, b, " "); ok = 1
    for (i = 1; i <= n; ++i) if ($i != b[i]) ok = 0
    if (ok) print $15 + 256 * $16 }')
[ -n "$found" ] || fail "the record file has no record of the name typed"
[ "$found" -eq "$want" ] ||
    fail "the record's score is $found, not $want: a visitor was missed or a key was wrong"
echo "PASS: a game on the $LAYOUT layout, $VISITORS visitors let in, score $found"
