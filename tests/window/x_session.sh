# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# An X session of its own for the scripts that drive the real window (the window tests, the
# package test, the docs' window screenshots, the window benchmark): sourced, never run.
#
# Sourcing it makes the scratch folder $SCRATCH; at exit, the program under test ($PID), the
# window manager and Xvfb are ended and $SCRATCH is removed (a script with more to undo sets
# its own EXIT trap that calls x_cleanup). It offers:
#
#   x_need TOOL...          skips the script ("SKIP: TOOL is not installed", status 77) where
#                           a tool is missing
#   x_start [--wm]          Xvfb on a free display (exported as DISPLAY), $X_SCREEN pixels
#                           (1280x1024) of 24 bits; with --wm, openbox as its window manager
#   x_wait_window SECONDS WHAT [LOG]
#                           waits for the visible window of $PID (started by the script) and
#                           sets WINDOW; fails when WHAT ends first (its LOG is shown) or has
#                           shown no window within SECONDS
#   x_launch SECONDS WHAT LOG COMMAND...
#                           starts COMMAND in the background as $PID, its output in LOG, and
#                           waits for its window as x_wait_window does; a start that shows no
#                           window in time is reported (the server's windows, the program's
#                           threads) and made once more before the script fails
#   x_focus                 gives WINDOW the keyboard (activated by the window manager if one
#                           runs, focused directly if not)
#   x_picture               prints a checksum of WINDOW's pixels
#   x_until SECONDS COMMAND...
#                           runs COMMAND (a test of what the script waits for: a title, a
#                           picture, a file) every tenth of a second until it succeeds;
#                           returns 1 when it has not within SECONDS
#   x_changed BEFORE        succeeds when WINDOW's picture is no longer BEFORE (x_picture's)
#   x_sign MODE             succeeds when a visitor waits at the door with a sign $READ_SIGN
#                           reads for game MODE, the sign's character in X_SIGN; x_no_sign
#                           MODE when none does
#   x_settle BEFORE SECONDS waits until WINDOW stands still (the same picture twice, $X_STILL
#                           seconds apart, 1 unless the script chose) on a picture other than
#                           BEFORE; returns 1 after SECONDS, or at once when $PID has ended
#   x_press RETRY KEY...    sends the keys (xdotool's names) and waits up to $X_WAIT seconds
#                           (10) for a new picture to stand; with RETRY "retry", keys the program
#                           did not take are sent again and waited for $X_RETRY_WAIT more (20)
#   x_step WHAT RETRY KEY...
#                           x_press, then x_shot WHAT; fails when the keys bring no new picture
#   x_shot NAME             screenshot of WINDOW as $SHOTS/NAME.png, when SHOTS is set
#   x_wait_exit SECONDS     waits for $PID to end: its status in X_STATUS, PID and WINDOW
#                           cleared; returns 1 if it still runs after SECONDS
#   x_stop                  ends $PID and waits for it
#   x_let_in COUNT SECONDS MODE
#                           plays the game in WINDOW: reads the waiting visitor's character
#                           with $READ_SIGN (window-sign) for game MODE and types it, until
#                           COUNT visitors are let in (shot "caught" after the first); the
#                           key typed for a character is its own name, or what the script's
#                           function x_key_for CHARACTER prints; returns 1 after SECONDS
#   x_end_game              Backspace until the game gives way to its results
#   x_wine_prefix           a new Wine prefix, $SCRATCH/prefix, made with wineboot (some 10 s)
#                           and exported as WINEPREFIX, Wine's messages off; its wineserver is
#                           ended at exit
#   x_fail MESSAGE...       "FAIL: MESSAGE", the window kept as $SHOTS/failure.png, exit 1
#
# The library's own failures call fail MESSAGE, which the script may define (it must not
# return); where the script does not, it is x_fail.
#
# The keys go through XTEST, as from a keyboard. A key is best sent once the window stands
# still, that is once the program waits for a key: its title pages and menus throw away keys
# typed before they wait, and on a loaded machine a picture may stand a while before that, so
# a key for them is sent with "retry".

SCRATCH=$(mktemp -d)
XVFB_PID="" WM_PID="" PID="" WINDOW="" X_STATUS="" X_WINE=""
X_SCREEN=${X_SCREEN:-1280x1024}
X_WAIT=${X_WAIT:-10}
X_RETRY_WAIT=${X_RETRY_WAIT:-20}
X_STILL=${X_STILL:-1}

x_cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    [ -n "$X_WINE" ] && wineserver -k 2>/dev/null
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$SCRATCH"
}
trap x_cleanup EXIT

x_fail() {
    echo "FAIL: $*"
    if [ -n "$WINDOW" ] && [ -n "${SHOTS:-}" ]; then
        import -window "$WINDOW" "$SHOTS/failure.png" 2>/dev/null
    fi
    exit 1
}
declare -F fail >/dev/null || fail() { x_fail "$@"; }

x_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# shellcheck disable=SC2120 # --wm is optional
x_start() {
    # Xvfb picks a free display number and writes it to the descriptor it is given. It never
    # resets when its last client leaves (-noreset): a program started just after another
    # ended would find no server while it starts anew.
    exec 3>"$SCRATCH/display"
    Xvfb -displayfd 3 -screen 0 "${X_SCREEN}x24" -nolisten tcp -noreset >"$SCRATCH/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 3>&-
    # Within 30 s: on a loaded two-core machine a server or a window manager can take over 10 s
    # to come up.
    for _ in $(seq 300); do
        [ -s "$SCRATCH/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || { cat "$SCRATCH/xvfb.log"; fail "Xvfb did not start"; }
        sleep 0.1
    done
    [ -s "$SCRATCH/display" ] || fail "Xvfb gave no display number"
    DISPLAY=":$(head -n1 "$SCRATCH/display")"
    export DISPLAY
    [ "${1:-}" = --wm ] || return 0
    openbox --sm-disable >"$SCRATCH/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    fail "openbox did not start"
}

# Looks for $PID's visible window for up to $1 seconds: 0 with WINDOW set, 1 when none came.
x_find_window() {
    local limit=$1 what=$2 log=${3:-}
    WINDOW=""
    for _ in $(seq $((limit * 10))); do
        WINDOW=$(xdotool search --onlyvisible --pid "$PID" 2>/dev/null | head -n1)
        [ -n "$WINDOW" ] && return 0
        if ! kill -0 "$PID" 2>/dev/null; then
            [ -n "$log" ] && cat "$log"
            # A program that found no display may have lost the server under it.
            kill -0 "$XVFB_PID" 2>/dev/null ||
                { echo "Xvfb on $DISPLAY is no longer running:"; cat "$SCRATCH/xvfb.log"; }
            fail "$what ended before it showed a window"
        fi
        sleep 0.1
    done
    return 1
}

# What there is to tell why $PID shows no window: its output, the windows the server holds
# and where each of its threads waits.
x_tell_no_window() {
    local log=$1
    [ -n "$log" ] && cat "$log"
    xwininfo -root -tree 2>&1 | head -n 20
    if command -v gdb >/dev/null 2>&1; then
        gdb -p "$PID" -batch -ex "thread apply all bt 12" 2>/dev/null | grep '^#\|^Thread'
    else
        grep -H . /proc/"$PID"/task/*/wchan 2>/dev/null
    fi
}

x_wait_window() {
    local limit=$1 what=$2 log=${3:-}
    x_find_window "$limit" "$what" "$log" && return 0
    x_tell_no_window "$log"
    fail "$what showed no window within $limit s"
}

x_launch() {
    local limit=$1 what=$2 log=$3
    shift 3
    "$@" >"$log" 2>&1 &
    PID=$!
    x_find_window "$limit" "$what" "$log" && return 0
    echo "NOTE: $what showed no window within $limit s; starting it once more"
    x_tell_no_window "$log"
    kill -9 "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    "$@" >"$log" 2>&1 &
    PID=$!
    x_wait_window "$limit" "$what" "$log"
}

x_focus() {
    if [ -n "$WM_PID" ]; then
        xdotool windowactivate --sync "$WINDOW" || fail "the window manager did not activate the window"
    else
        xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the window"
    fi
}

x_picture() { import -window "$WINDOW" -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32; }

x_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

x_changed() { [ "$(x_picture)" != "$1" ]; }

x_sign() {
    local size
    size=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    # shellcheck disable=SC2086 # the width and the height
    X_SIGN=$(import -window "$WINDOW" -depth 8 rgb:- 2>/dev/null | "$READ_SIGN" $size 91 144 "$1")
}

x_no_sign() { ! x_sign "$1"; }

x_settle() {
    local before=$1 deadline=$((SECONDS + $2)) a b
    while [ $SECONDS -lt $deadline ]; do
        kill -0 "$PID" 2>/dev/null || return 1
        a=$(x_picture)
        sleep "$X_STILL"
        b=$(x_picture)
        [ "$a" = "$b" ] && [ "$a" != "$before" ] && return 0
    done
    return 1
}

x_press() {
    local retry=$1 before
    shift
    before=$(x_picture)
    xdotool key "$@"
    x_settle "$before" "$X_WAIT" && return 0
    [ "$retry" = retry ] || return 1
    xdotool key "$@"
    x_settle "$before" "$X_RETRY_WAIT"
}

x_step() {
    local what=$1 retry=$2
    shift 2
    x_press "$retry" "$@" || fail "no answer to $what ($*)"
    x_shot "$what"
}

# From the first title page, once it stands still, through the title pages and the first menu
# to the second menu of the mode key $1 (1 Russian letters, 2 Latin, 3 symbols).
x_to_menu() {
    x_settle "" 60 || fail "the title screen did not settle"
    x_step title-page-2 retry Return
    x_step title-page-3 retry Return
    x_step menu retry Return
    x_step "menu-$1" retry "$1"
}

x_shot() {
    [ -n "${SHOTS:-}" ] && import -window "$WINDOW" "$SHOTS/$1.png"
    return 0
}

x_wait_exit() {
    local limit=$1
    for _ in $(seq $((limit * 10))); do
        if ! kill -0 "$PID" 2>/dev/null; then
            wait "$PID"
            # shellcheck disable=SC2034 # for the script that sourced this
            X_STATUS=$?
            PID="" WINDOW=""
            return 0
        fi
        sleep 0.1
    done
    return 1
}

x_stop() {
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=""
}

x_let_in() {
    local count=$1 deadline=$((SECONDS + $2)) mode=$3 caught=0 typed="" char key
    # A sign is read anew only once the last one is gone.
    while [ "$caught" -lt "$count" ]; do
        [ $SECONDS -lt $deadline ] || return 1
        kill -0 "$PID" 2>/dev/null || fail "the game ended while playing"
        if x_sign "$mode"; then
            [ -n "$typed" ] && continue
            char=$X_SIGN key=$char
            if declare -F x_key_for >/dev/null; then
                key=$(x_key_for "$char") || fail "no key for the sign «$char»"
            fi
            xdotool key "$key"
            echo "typed «$char» for the visitor at the door"
            typed=yes
            caught=$((caught + 1))
            # The first one let in, as the door takes the visitor (the sign gone).
            [ "$caught" -eq 1 ] && [ -n "${SHOTS:-}" ] && { x_until 5 x_no_sign "$mode"; x_shot caught; }
        else
            typed=""
            sleep 0.05
        fi
    done
    return 0
}

x_end_game() {
    # Backspace ends the game at the end of a frame; one typed while the door or the catcher's
    # reaction plays is flushed with the next frame, so it is sent again until the results stand.
    for _ in $(seq 10); do
        xdotool key BackSpace
        x_settle "" 4 && break
    done
    if ! kill -0 "$PID" 2>/dev/null || ! x_settle "" 1; then fail "Backspace did not end the game"; fi
}

x_wine_prefix() {
    export WINEPREFIX="$SCRATCH/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    X_WINE=yes
    wineboot -i >"$SCRATCH/wineboot.log" 2>&1 || { cat "$SCRATCH/wineboot.log"; fail "wineboot -i failed"; }
    wineserver -w
}
