#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the real program in a real X window for the screenshots of docs/ that the window test
# does not take: a visitor let in (window-caught.png), the name entry (window-name.png) and the
# record table (window-table.png). Latin letters; the sign of each visitor at the door is read
# off the window (window-sign) and its key typed, three visitors are let in, Backspace ends
# the game with a record, a name is typed in the Russian layout, and "y" answers no.
#
#   window-docs.sh BUILD OUT_DIR
#
# Needs Xvfb, xdotool, setxkbmap and ImageMagick (scripts/install-deps installs them).
set -u

BUILD=$(realpath "${1:?usage: window-docs.sh BUILD OUT_DIR}")
OUT=$(realpath "${2:?usage: window-docs.sh BUILD OUT_DIR}")
KTOTAM=$BUILD/ktotam
SIGN=$BUILD/tools/window-sign
for tool in Xvfb xdotool setxkbmap import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "window-docs: $tool is not installed"; exit 1; }
done

# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/window/x_session.sh"
fail() {
    echo "window-docs: $*"
    exit 1
}
x_start
setxkbmap -layout us || fail "setxkbmap does not work"

mkdir "$SCRATCH/play"
cd "$SCRATCH/play" || fail "no scratch directory"
cp "$BUILD/data/zarn1-h.pic" "$BUILD/data/zarn1-1.pic" .
x_launch 30 "the program" "$SCRATCH/game.log" "$KTOTAM"
x_focus
read -r W H < <(xdotool getwindowgeometry --shell "$WINDOW" | sed -n 's/^WIDTH=//p;s/^HEIGHT=//p' | paste -sd' ')

# The docs' screens take their time to stand still: up to 30 s, and 30 more once the key is
# sent again.
X_WAIT=30 X_RETRY_WAIT=30
press() { x_press retry "$@" || fail "no answer to $*"; }
# The character in the cell at ($1, $2) of the picture in file $3 (raw RGB), if any.
read_cell() { "$SIGN" "$W" "$H" "$1" "$2" 2 <"$3"; }
# Whether the visitor let in has left the door (no sign there any more).
sign_gone() {
    import -window "$WINDOW" -depth 8 rgb:- >"$SCRATCH/now.rgb" 2>/dev/null
    ! read_cell 91 144 "$SCRATCH/now.rgb" >/dev/null
}

x_settle "" 30 || fail "the title did not settle"
press Return
press Return
press Return
press 2
xdotool key 1 # the game moves all the time: the loop below waits for a visitor's sign

caught=0
kept=""
deadline=$((SECONDS + 120))
while [ $caught -lt 3 ]; do
    [ $SECONDS -lt $deadline ] || fail "three visitors were not let in within 2 minutes"
    import -window "$WINDOW" -depth 8 rgb:- >"$SCRATCH/now.rgb" 2>/dev/null
    c=$(read_cell 91 144 "$SCRATCH/now.rgb") || { sleep 0.1; continue; }
    xdotool key "$c"
    # The door opens for a moment: shots in a burst, the first that shows the typed letter
    # in the answer balloon is kept.
    for i in $(seq -w 12); do import -window "$WINDOW" "$SCRATCH/burst$i.png" 2>/dev/null; done
    caught=$((caught + 1))
    if [ $caught -eq 2 ]; then
        for shot in "$SCRATCH"/burst*.png; do
            convert "$shot" -depth 8 rgb:- >"$SCRATCH/shot.rgb"
            if [ "$(read_cell 92 63 "$SCRATCH/shot.rgb")" = "$c" ]; then
                kept=$shot
                cp "$shot" "$OUT/window-caught.png"
                break
            fi
        done
        [ -n "$kept" ] || fail "no shot caught the door open"
    fi
    # The next sign is read once this visitor is gone.
    x_until 10 sign_gone || fail "the visitor let in still waits at the door"
done
press BackSpace
# A name in the Russian layout (keycodes of the keys that carry е, ж, и, к), shown before Enter.
setxkbmap -layout ru
before=$(x_picture)
xdotool key 28 47 56 27
setxkbmap -layout us
x_settle "$before" 30 || fail "the name did not show"
import -window "$WINDOW" "$OUT/window-name.png"
press Return
import -window "$WINDOW" "$OUT/window-table.png"
press Return
xdotool key y
x_wait_exit 30 || fail "the program did not end"
echo "window-docs: $OUT/window-caught.png, window-name.png, window-table.png"
