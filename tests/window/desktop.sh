#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a desktop: Xvfb with Debian's openbox as the window manager.
#   - the title reaches the window manager as UTF-8 (_NET_WM_NAME, read with xprop), with the
#     user's UTF-8 locale and in the bare C locale alike;
#   - the window asks for a minimum size of 320x240;
#   - --fullscreen opens it in full screen, and Alt+Enter brings it back;
#   - every way a desktop closes a window ends the program with status 0: the window
#     manager's close (Alt+F4), the window destroyed, the client killed, the session's SIGHUP.
#
#   desktop.sh KTOTAM
#
# Exits 77 (skipped) when Xvfb, openbox, xdotool or xprop is missing.
set -u

KTOTAM=${1:?usage: desktop.sh KTOTAM APP_ID}
APP_ID=${2:?usage: desktop.sh KTOTAM APP_ID}
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
x_need Xvfb openbox xdotool xprop xwininfo
KTOTAM=$(realpath "$KTOTAM")

fail() {
    echo "FAIL: $*"
    [ -s "$SCRATCH/game.log" ] && cat "$SCRATCH/game.log"
    exit 1
}
x_start --wm

mkdir "$SCRATCH/play"
cd "$SCRATCH/play" || fail "no scratch directory"
# What the window manager does to a window comes when it comes on a loaded machine: each step
# waits for it with x_until.
# The window manager has taken the window over (it gives a window it manages its WM_STATE):
# from then on its keys close the window and the state it gave the window can be read.
managed() { xprop -id "$WINDOW" WM_STATE 2>/dev/null | grep -q "window state: Normal"; }
# Starts the program (the arguments go first to env: settings, then the program's options)
# and waits for openbox to manage its window.
start() {
    x_launch 10 "the program" "$SCRATCH/game.log" env "$@"
    x_until 20 managed || fail "openbox did not take the window over within 20 s"
}
# Waits for the program to end; fails unless its status is $1.
ends_with() {
    local want=$1 what=$2
    x_wait_exit 30 || fail "$what did not end the program within 30 s"
    [ "$X_STATUS" = "$want" ] || fail "$what ended the program with status $X_STATUS"
}
title_is() {
    local want="_NET_WM_NAME(UTF8_STRING) = \"$1\""
    # shellcheck disable=SC2016 # eval expands it, at each try
    x_until 10 eval '[ "$(xprop -id "$WINDOW" _NET_WM_NAME)" = "$want" ]' ||
        fail "$2: the title is $(xprop -id "$WINDOW" _NET_WM_NAME)"
}
fullscreen() { xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
windowed() { ! fullscreen; }
width_is() { [ "$(xwininfo -id "$WINDOW" | awk '/Width:/ {print $2}')" = "$1" ]; }

# The user's locale, UTF-8: the title, the minimum size; closed by the window manager.
start LANG=C.UTF-8 LC_ALL= "$KTOTAM"
title_is "Кто там? — LAT" "in C.UTF-8"
# The window's class is the desktop ID, which the menu entry names as StartupWMClass: a dock
# groups the window under its launcher.
class=$(xprop -id "$WINDOW" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$APP_ID\", \"$APP_ID\"" ] || fail "the window's class: $class"
xprop -id "$WINDOW" WM_NORMAL_HINTS | grep -q "program specified minimum size: 320 by 240" ||
    fail "no minimum size of 320x240: $(xprop -id "$WINDOW" WM_NORMAL_HINTS)"
fullscreen && fail "the window opened in full screen without --fullscreen"
# Once openbox manages the window and has made it the active one, its Alt+F4 closes it.
xdotool windowactivate --sync "$WINDOW" key alt+F4
ends_with 0 "the window manager's close (Alt+F4)"

# No locale at all: the title is UTF-8 all the same. --fullscreen, then Alt+Enter back.
start -u LANG -u LC_ALL -u LC_CTYPE "$KTOTAM" --fullscreen
title_is "Кто там? — LAT" "in the C locale"
x_until 10 fullscreen || fail "--fullscreen did not open the window in full screen"
x_until 10 width_is 1280 ||
    fail "full screen is not 1280 wide: $(xwininfo -id "$WINDOW" | awk '/Width:/ {print $2}')"
xdotool windowactivate --sync "$WINDOW" key alt+Return
x_until 10 windowed || fail "Alt+Enter did not leave full screen within 10 s"
xdotool windowclose "$WINDOW"
ends_with 0 "the window destroyed by another program"

start LANG=C.UTF-8 "$KTOTAM"
xdotool windowkill "$WINDOW"
ends_with 0 "the client killed (its connection closed)"

start LANG=C.UTF-8 "$KTOTAM"
kill -HUP "$PID"
ends_with 0 "SIGHUP, the end of the session"
echo "PASS: title, minimum size, full screen and every close on a desktop with openbox"
