#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/window-desktop.png: the real program in its window on a desktop (Xvfb with
# openbox as the window manager), the window's frame with its title and icon around the first
# menu, as a player sees it after the title pages.
#
#   window-desktop.sh BUILD OUT_DIR
#
# Needs Xvfb, openbox, xdotool, xprop, xwininfo and ImageMagick (scripts/install-deps installs them).
set -u

BUILD=$(realpath "${1:?usage: window-desktop.sh BUILD OUT_DIR}")
OUT=$(realpath "${2:?usage: window-desktop.sh BUILD OUT_DIR}")

# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/window/x_session.sh"
fail() {
    echo "window-desktop: $*"
    exit 1
}
x_need Xvfb openbox xdotool xprop xwininfo import
x_start --wm

mkdir "$SCRATCH/play"
cd "$SCRATCH/play" || fail "no scratch directory"
cp "$BUILD/data/zarn1-h.pic" "$BUILD/data/zarn1-1.pic" .
x_launch 30 "the program" "$SCRATCH/game.log" env LANG=C.UTF-8 "$BUILD/ktotam"
x_focus
X_WAIT=30 X_RETRY_WAIT=30
x_settle "" 30 || fail "the title did not settle"
for _ in 1 2 3; do x_press retry Return || fail "the title pages did not turn"; done
x_settle "" 30 || fail "the menu did not settle"

# The frame openbox draws round the window: its left, right, top and bottom widths.
read -r left right top bottom < <(xprop -id "$WINDOW" _NET_FRAME_EXTENTS |
    sed 's/.*= //; s/,//g')
# Where the window's inside stands on the screen, and its size.
geometry=$(xwininfo -id "$WINDOW")
value() { sed -n "s/^ *$1: *//p" <<<"$geometry"; }
x=$(value "Absolute upper-left X") y=$(value "Absolute upper-left Y")
w=$(value Width) h=$(value Height)
import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
    +repage "$OUT/window-desktop.png" || fail "no screenshot"
echo "window-desktop: $OUT/window-desktop.png"
