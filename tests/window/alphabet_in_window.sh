#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole game won in the real window by a child who presses the key with the letter of each
# visitor's sign printed on it, whatever the system's keyboard layout is: a Latin lower-case
# game on the Russian layout, or a Russian lower-case game on the US layout, without right
# Ctrl. The window title must show the alphabet the keys give: the system layout's on the
# title pages and in the name entry, the game's during the game. The record file must then
# hold the name typed and the full score (every visitor let in, no wrong key).
#
#   alphabet_in_window.sh KTOTAM READ_SIGN latin-on-ru|russian-on-us|both [SHOT_DIR]
#
# READ_SIGN is the window-sign tool, which reads the waiting visitor's character from a
# screenshot; "both" plays the two cases at once, each on a display of its own (a game takes
# some four minutes), and fails when either fails. Exits 77 (skipped) when Xvfb, xdotool,
# setxkbmap or ImageMagick is missing.
set -u

usage="usage: alphabet_in_window.sh KTOTAM READ_SIGN latin-on-ru|russian-on-us|both [SHOT_DIR]"
KTOTAM=${1:?$usage}
READ_SIGN=${2:?$usage}
CASE=${3:?$usage}
SHOTS=${4:-}
if [ "$CASE" = both ]; then
    logs=$(mktemp -d)
    pids=()
    for one in latin-on-ru russian-on-us; do
        shots=""
        [ -n "$SHOTS" ] && { shots="$SHOTS/$one"; mkdir -p "$shots"; }
        "$0" "$KTOTAM" "$READ_SIGN" "$one" ${shots:+"$shots"} >"$logs/$one" 2>&1 &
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

# The X keycodes of the keys, by the letter printed on them: QWERTY and ЙЦУКЕН.
declare -A KEY=(
    [q]=24 [w]=25 [e]=26 [r]=27 [t]=28 [y]=29 [u]=30 [i]=31 [o]=32 [p]=33
    [a]=38 [s]=39 [d]=40 [f]=41 [g]=42 [h]=43 [j]=44 [k]=45 [l]=46
    [z]=52 [x]=53 [c]=54 [v]=55 [b]=56 [n]=57 [m]=58
    [й]=24 [ц]=25 [у]=26 [к]=27 [е]=28 [н]=29 [г]=30 [ш]=31 [щ]=32 [з]=33 [х]=34 [ъ]=35
    [ф]=38 [ы]=39 [в]=40 [а]=41 [п]=42 [р]=43 [о]=44 [л]=45 [д]=46 [ж]=47 [э]=48
    [я]=52 [ч]=53 [с]=54 [м]=55 [и]=56 [т]=57 [ь]=58 [б]=59 [ю]=60
)
case $CASE in
latin-on-ru)
    LAYOUT=ru MENU=2 MODE=2 WEIGHT=14 SYSTEM=РУС GAME=LAT
    NAME_KEYS="57 28 54 57" NAME_BYTES="226 165 225 226" # «тест» from the Russian layout
    ;;
russian-on-us)
    LAYOUT=us MENU=1 MODE=1 WEIGHT=16 SYSTEM=LAT GAME=РУС
    NAME_KEYS="45 31 40" NAME_BYTES="107 105 100" # «kid»
    ;;
*) echo "$usage"; exit 2 ;;
esac
VISITORS=39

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
x_key_for() { [ -n "${KEY[$1]:-}" ] && echo "${KEY[$1]}"; }
x_let_in "$VISITORS" 330 "$MODE" || fail "not all $VISITORS visitors let in within 330 s"
echo "typed the keys of $VISITORS signs"

# The parade, then the results: the name entry waits once the window stands still.
x_settle "" 90 || fail "the results did not settle after the last visitor"
x_shot name-entry
title_shows "$SYSTEM" "the name entry on the $LAYOUT layout"
# shellcheck disable=SC2086 # a list of keys
xdotool key --delay 150 $NAME_KEYS
x_step record-table no Return
x_step play-again no Return
# The key marked Н (Y on QWERTY) answers no on either layout: the program ends.
xdotool key 29
x_wait_exit 30 || fail "the program did not end within 30 s of the last answer"
[ "$X_STATUS" -eq 0 ] || { cat "$SCRATCH/game.log"; fail "the program ended with status $X_STATUS"; }

# The record: 13 of 16 bytes, the name field (code page 866) and a 16-bit score.
RECORD=$XDG_DATA_HOME/ktotam/ZARN1-R.REC
[ -f "$RECORD" ] || fail "no record file"
want=$((WEIGHT * VISITORS))
found=$(od -An -v -t u1 -w16 "$RECORD" | awk -v name="$NAME_BYTES" '{
    n = split(name, b, " "); ok = 1
    for (i = 1; i <= n; ++i) if ($i != b[i]) ok = 0
    if (ok) print $15 + 256 * $16 }')
[ -n "$found" ] || fail "the record file has no record of the name typed"
[ "$found" -eq "$want" ] ||
    fail "the record's score is $found, not $want: a visitor was missed or a key was wrong"
echo "PASS: a game won on the $LAYOUT layout, $VISITORS visitors let in, score $found"
