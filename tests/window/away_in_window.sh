#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A game held while its window is put away, on Xvfb with openbox: a visitor waits at the door
# of a Latin game; the window is minimised for 20 s, then given back; then the keyboard goes to
# another window for 20 s and comes back. Each time the title says «пауза» while away and loses
# it on return, and the same visitor still waits at the door (20 s is longer than a visitor
# waits before he is taken away). Then he is let in (the game goes on), the game ends with
# Backspace, the window is closed with Alt+F4, and the game's entry in the journal has that
# visitor caught and none taken away.
#
#   away_in_window.sh KTOTAM READ_SIGN [ART_DIR]
#
# KTOTAM is the game's executable: the Linux program, or the Windows one (a name ending in
# .exe), played under Wine in a prefix of its own with the art of ART_DIR beside it. READ_SIGN
# is the window-sign tool. Exits 77 (skipped) when Xvfb, openbox, xdotool, xmessage,
# ImageMagick, Python or Wine is missing.
set -u

usage="usage: away_in_window.sh KTOTAM READ_SIGN [ART_DIR]"
KTOTAM=${1:?$usage}
READ_SIGN=${2:?$usage}
ART=${3:-}
AWAY_SECONDS=${AWAY_SECONDS:-20}
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
x_need Xvfb openbox xdotool xmessage setxkbmap import md5sum python3
case $KTOTAM in *.exe) x_need wine wineboot wineserver ;; esac
KTOTAM=$(realpath "$KTOTAM")
READ_SIGN=$(realpath "$READ_SIGN")
[ -x "$KTOTAM" ] || fail "$KTOTAM is not an executable"

x_start --wm
setxkbmap -layout us || fail "setxkbmap does not work on $DISPLAY"
mkdir "$SCRATCH/play"
cd "$SCRATCH/play" || fail "no scratch directory"
export XDG_DATA_HOME="$SCRATCH/data"
RUN=("$KTOTAM")
if [[ $KTOTAM == *.exe ]]; then
    [ -d "$ART" ] || fail "no art folder for the Windows program: «$ART»"
    x_wine_prefix
    cp "$KTOTAM" "$ART"/*.pic .
    RUN=(wine ./ktotam.exe)
fi

x_launch 60 "the program" "$SCRATCH/game.log" "${RUN[@]}"
x_focus
title() { xdotool getwindowname "$WINDOW"; }
paused() { title | grep -q "пауза"; }
playing() { ! paused; }

x_settle "" 60 || fail "the title page did not settle"
x_step title-page-2 retry Return
x_step title-page-3 retry Return
x_step menu retry Return
x_step menu-latin retry 2
xdotool key 1
x_until 30 x_sign 2 || fail "no visitor came to the door"
waiting=$X_SIGN
x_shot before
echo "«$waiting» waits at the door"

# Puts the window away by "$@" and gives it back after AWAY_SECONDS by activating it.
away() {
    local how=$1
    shift
    "$@" || fail "cannot put the window away ($how)"
    x_until 10 paused || fail "the title does not say «пауза» with the window $how: «$(title)»"
    echo "$how: «$(title)»"
    sleep "$AWAY_SECONDS"
    paused || fail "the pause ended by itself with the window $how: «$(title)»"
    xdotool windowactivate --sync "$WINDOW" || fail "the window manager did not give the window back"
    x_until 10 playing || fail "the title still says «пауза» with the window back: «$(title)»"
    x_until 10 x_sign 2 || fail "no visitor at the door after the window was $how"
    [ "$X_SIGN" = "$waiting" ] || fail "«$X_SIGN» waits at the door after the window was $how, not «$waiting»"
    x_shot "back-$how"
}

away minimised xdotool windowminimize --sync "$WINDOW"

xmessage -geometry +0+0 "elsewhere" &
OTHER_PID=$!
other=""
other_window() { other=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -n1); [ -n "$other" ]; }
x_until 20 other_window || fail "the other window did not come"
away unfocused xdotool windowactivate --sync "$other"
kill "$OTHER_PID" 2>/dev/null

x_let_in 1 30 2 || fail "the visitor could not be let in after the window came back"
x_until 10 x_no_sign 2 || fail "the visitor let in stays at the door"
x_end_game
x_shot results
# Closed as a player closes it (the Windows program has no signal to end it kindly).
xdotool key alt+F4
x_wait_exit 30 || fail "the program did not end within 30 s of Alt+F4"

# Beside the record file, wherever the program keeps that.
JOURNAL=$(find "$SCRATCH" -name ktotam-journal.jsonl | head -n1)
[ -s "$JOURNAL" ] || fail "no journal in $SCRATCH"
entry=$(tail -n1 "$JOURNAL")
echo "the journal's entry: $entry"
field() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$entry" "$1"; }
[ "$(field caught)" = 1 ] || fail "the game's entry has $(field caught) visitors caught, not 1"
[ "$(field missed)" = 0 ] || fail "the game's entry has $(field missed) visitors taken away while the window was put away"
echo "PASS: the game held while the window was minimised and while it had no keyboard, ${AWAY_SECONDS} s each"
