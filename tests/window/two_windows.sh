#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two windows of the game on one account, as a family shares it: both play to a record and wait
# at the name entry (each read the record table as its results opened), then the first saves
# «One» and the second «Two». The record file keeps both names, the second save building on
# the table the first one left.
#
#   two_windows.sh KTOTAM READ_SIGN
#
# READ_SIGN is the window-sign tool, which reads the waiting visitor's character from a
# screenshot. Exits 77 (skipped) when Xvfb, xdotool, setxkbmap or ImageMagick is missing.
set -u
KTOTAM=${1:?usage: two_windows.sh KTOTAM READ_SIGN}
READ_SIGN=${2:?usage: two_windows.sh KTOTAM READ_SIGN}
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
x_need Xvfb xdotool xwininfo setxkbmap import md5sum
KTOTAM=$(realpath "$KTOTAM")
READ_SIGN=$(realpath "$READ_SIGN")

x_start
setxkbmap -layout us || fail "setxkbmap does not work on $DISPLAY"
export XDG_DATA_HOME="$SCRATCH/data"
RECORD=$XDG_DATA_HOME/ktotam/ZARN1-R.REC

# Starts game $1 in a folder of its own (the records then go to the shared data folder) and
# plays it to the name entry: two visitors let in, then Backspace. The newer window lies over
# the older one.
play_to_a_record() {
    local n=$1
    mkdir "$SCRATCH/play$n"
    cd "$SCRATCH/play$n" || fail "no scratch directory"
    x_launch 30 "game $n" "$SCRATCH/game$n.log" "$KTOTAM"
    x_focus
    x_settle "" 60 || fail "game $n: the title screen did not settle"
    for key in Return Return Return; do x_press retry "$key" || fail "game $n: no answer to $key"; done
    x_press retry 2 || fail "game $n: no answer to the menu"
    xdotool key 1
    x_let_in 2 90 2 || fail "game $n: no visitor could be let in within 90 s"
    x_end_game
}

# Whether WINDOW lies over every other window (xwininfo lists the topmost first): the server
# keeps no pixels of a covered window, so a screenshot of it shows what covers it.
on_top() {
    [ "$(xwininfo -root -children | awk '/^ +0x/ { print $1; exit }')" = "$(printf '0x%x' "$WINDOW")" ]
}
# Raises the window of game $1 over the other and gives it the keyboard.
to_game() {
    case $1 in
    1) PID=$PID1 WINDOW=$WINDOW1 ;;
    *) PID=$PID2 WINDOW=$WINDOW2 ;;
    esac
    xdotool windowraise "$WINDOW"
    x_until 5 on_top || fail "game $1: its window did not come on top"
    x_focus
}

# Enters the name $1 in the window of game $2 and waits for the table.
enter_name() {
    to_game "$2"
    xdotool type --delay 150 "$1"
    x_press no Return || fail "game $2: no table after the name"
}

play_to_a_record 1
PID1=$PID WINDOW1=$WINDOW
play_to_a_record 2
PID2=$PID WINDOW2=$WINDOW
[ -e "$RECORD" ] && fail "a record file before any name was entered"

enter_name One 1
[ -f "$RECORD" ] || fail "no record file after the first name"
enter_name Two 2
for name in One Two; do
    grep -q "$name" "$RECORD" || fail "the record of «$name» was lost: $(tr -c '[:print:]' '.' <"$RECORD")"
done

# Both end: any key after the table, then "y" for no more games.
for n in 1 2; do
    to_game "$n"
    x_press no Return || fail "game $n: no question after the table"
    xdotool key y
    x_wait_exit 30 || fail "game $n did not end"
    [ "$X_STATUS" -eq 0 ] || fail "game $n ended with status $X_STATUS"
done
echo "PASS: two windows on one data folder kept both records"
