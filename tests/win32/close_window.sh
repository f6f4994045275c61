#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program's window closed as a player closes it, under Wine on a display of its
# own: Alt+F4 taken by the system itself (no window manager runs), and the window manager's
# close (what the title bar's button does; openbox sends it for Alt+F4) each end the program
# with status 0, as closing the window does on Linux.
# Usage: close_window.sh WINE_RUN KTOTAM_EXE
set -u
WINE_RUN=$1 KTOTAM=$2
# shellcheck source=../window/x_session.sh
source "$(dirname "$0")/../window/x_session.sh"
x_need Xvfb xdotool openbox xprop
# Wine's desktop belongs to its server and stays on the display it was started on: the tests
# that show windows have a prefix of their own (KTOTAM_WINEPREFIX), one at a time, and its
# server is ended before and after, while the display is there.
wine_end() { [ -n "${KTOTAM_WINEPREFIX:-}" ] && WINEPREFIX=$KTOTAM_WINEPREFIX wineserver -k 2>/dev/null; }
trap 'wine_end; x_cleanup' EXIT
wine_end

start() { x_launch 60 "ktotam.exe" "$SCRATCH/ktotam.log" "$WINE_RUN" "$KTOTAM"; }

# Asks the window to close with the keys until the program ends (a key sent before the window
# takes the keyboard is lost); its status then in X_STATUS.
close_with() {
    local how=$1
    for _ in 1 2 3 4 5; do
        x_focus
        xdotool key alt+F4 2>/dev/null
        x_wait_exit 5 && return 0
    done
    cat "$SCRATCH/ktotam.log"
    fail "$how did not end the program"
}

x_start
start
close_with "Alt+F4 with no window manager"
[ "$X_STATUS" = 0 ] || fail "Alt+F4 with no window manager ended the program with status $X_STATUS"

openbox --sm-disable >"$SCRATCH/openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
start
close_with "the window manager's close"
[ "$X_STATUS" = 0 ] || fail "the window manager's close ended the program with status $X_STATUS"
echo "PASS: Alt+F4 and the window manager's close end the program with status 0"
