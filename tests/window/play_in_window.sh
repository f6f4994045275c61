#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the real program in a real X window, as a new player would: the title pages turned
# with Enter, the mode menus, a few wrong keys in a game, the layout switch on the right Ctrl
# key, the quit question declined with the Russian "Н", Backspace, the results, "Д" for one
# more game (symbols this time), Backspace again, and the Latin "y" for no. The program must
# then end by itself with status 0.
#
#   play_in_window.sh KTOTAM READ_SIGN [SHOT_DIR]
#
# KTOTAM is the game's executable; READ_SIGN is the window-sign tool, which reads the waiting
# visitor's character from a screenshot (a game has begun when a visitor waits at the door);
# with SHOT_DIR, a screenshot of the window is kept there at every step. Exits 77 (skipped)
# when Xvfb, xdotool, setxkbmap or ImageMagick is missing.
#
# The keys go through XTEST, as from a keyboard. A key is sent only once the window has stood
# still for a moment, that is once the program waits for a key: the title pages and the second
# menu throw away keys typed before they wait.
set -u

usage="usage: play_in_window.sh KTOTAM READ_SIGN [SHOT_DIR]"
KTOTAM=${1:?$usage}
READ_SIGN=${2:?$usage}
SHOTS=${3:-}
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
x_need Xvfb xdotool setxkbmap xmodmap import md5sum
KTOTAM=$(realpath "$KTOTAM")
READ_SIGN=$(realpath "$READ_SIGN")
[ -x "$KTOTAM" ] || { echo "FAIL: $KTOTAM is not an executable"; exit 1; }

x_start
setxkbmap -layout us || fail "setxkbmap does not work on $DISPLAY"

# Run in the scratch directory, the player's data folder (where the record file goes when the
# art files are not in the current directory) inside it too.
mkdir "$SCRATCH/play"
cd "$SCRATCH/play" || fail "no scratch directory"
export XDG_DATA_HOME="$SCRATCH/data"
x_launch 30 "the program" "$SCRATCH/game.log" "$KTOTAM"
# No window manager runs: give the window the keyboard ourselves.
x_focus

title_has() { xdotool getwindowname "$WINDOW" | grep -q "$1"; }
step=0
shot() {
    step=$((step + 1))
    x_shot "$(printf %02d $step)-$1"
}
# Sends a key (xdotool's arguments) and waits for the window to settle on a new picture.
# With "retry", a key the program did not take within 10 s is sent again: the first title page
# stands still for a moment before it listens.
press() {
    local what=$1 retry=$2
    shift 2
    x_press "$retry" "$@" || fail "no answer to $what ($*)"
    shot "$what"
}

x_settle "" 60 || fail "the title screen did not settle"
title_has LAT || fail "the window title does not show the Latin layout: $(xdotool getwindowname "$WINDOW")"
shot title
press title-page-2 retry Return
press title-page-3 retry Return
press menu retry Return
press menu-latin retry 2
xdotool key 1
x_until 30 x_sign 2 || fail "no visitor came to the door in the Latin game"
shot game
# Capital letters: never the character of a visitor in this mode, so no score is made.
xdotool key --delay 300 shift+q shift+w shift+e
shot game-wrong-keys

# The right Ctrl key alone switches the built-in Russian layout, shown in the window title.
xdotool key Control_R
x_until 5 title_has РУС || fail "right Ctrl did not switch to the Russian layout"
xdotool key Control_R
x_until 5 title_has LAT || fail "right Ctrl did not switch back to the Latin layout"

# Answers the quit question with "Н" from the system's Russian layout (keycode 29 is the Y
# key): the layout goes back to US once the program has taken the key (the question gone),
# as the program reads a key by the layout of the moment it reads it.
decline_quit() {
    local question
    question=$(x_picture)
    setxkbmap -layout ru
    xdotool key 29
    x_until 10 x_changed "$question" || fail "«Н» did not answer the quit question"
    setxkbmap -layout us
    kill -0 "$PID" 2>/dev/null || fail "declining the quit question ended the program"
}
# Escape typed while a visitor is let in or taken away is flushed with the next frame: sent
# again when no question came.
press quit-question retry Escape
decline_quit
shot game-resumed

# Caps Lock made Escape by the layout (what the common "Caps Lock as Escape" option does) asks
# the quit question as Escape does: keys without a character go by what the layout says.
xmodmap -e "keycode 66 = Escape" || fail "xmodmap does not work on $DISPLAY"
press quit-by-caps-lock retry 66
decline_quit # the Russian layout makes Caps Lock Caps Lock again
x_end_game
shot results

# "Д" from the system's Russian layout (keycode 46, the L key): one more game.
setxkbmap -layout ru
press menu-again retry 46
setxkbmap -layout us
xdotool key 3
x_until 30 x_sign 3 || fail "no visitor came to the door in the game of symbols"
shot game-symbols
x_end_game
shot results-again

# The Latin "y" (where the Russian layout has "Н") answers no: the program ends.
xdotool key y
x_wait_exit 30 || fail "the program did not end within 30 s of the last answer"
if [ "$X_STATUS" -ne 0 ]; then
    cat "$SCRATCH/game.log"
    fail "the program ended with status $X_STATUS"
fi

# No score was made, so the record table needs no saving; a table that was saved is 13 records
# of 16 bytes.
RECORD=$XDG_DATA_HOME/ktotam/ZARN1-R.REC
[ -e ZARN1-R.REC ] && RECORD=ZARN1-R.REC
if [ -e "$RECORD" ]; then
    size=$(stat -c %s "$RECORD")
    [ "$size" -eq 208 ] || fail "the record file has $size bytes, not 208"
fi
echo "PASS: played through the window on $DISPLAY"
