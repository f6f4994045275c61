#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window's picture under Xvfb, with no window manager, through every way of presenting it:
# SDL's renderer (OpenGL, llvmpipe here), the backend's own scaling into the window surface, and
# the picture's widened rows repeated by the X server down the window (xrender, by its old name),
# and that way again with every row put into a pixmap of the server's own (xput), as on a server
# that shares no pixmaps.
#   - all show the same pixels, at the first size (4:3 at 3x), after a resize to a size with
#     no pair of whole-number scales near 4:3, after one to a size with such a pair (1280x1010, 4x5: every
#     row five pixels tall), and after keys that change only a few rows (the surface path then
#     redraws only those), and after a fade's palette steps (which redraw only the picture);
#   - left to choose, the backend takes the X server's scaling here and never loads OpenGL;
#   - --fullscreen covers the screen with the whole picture (4x5 on 1280x1024) and paints the
#     bars in palette entry 0's colour (dark blue with window-test --border); Alt+Enter comes back to the
#     window and goes full screen again with the same whole picture.
#
#   present_paths.sh WINDOW_TEST [SHOT_DIR]
#
# WINDOW_TEST is tools/window-test; with SHOT_DIR the screenshots are kept there (the full
# screen one as window-fullscreen-border.png, as docs/ shows it). Exits 77 (skipped) when Xvfb,
# xdotool, xwininfo or ImageMagick is missing.
set -u

WINDOW_TEST=${1:?usage: present_paths.sh WINDOW_TEST [SHOT_DIR]}
SHOTS=${2:-}
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
x_need Xvfb xdotool xwininfo import convert md5sum
WINDOW_TEST=$(realpath "$WINDOW_TEST")

x_start
# window-test's picture changes only when it is told to, and at once (a fade in eight
# retraces): a picture that stands for a third of a second is the one it shows.
X_STILL=0.3

# Starts window-test with the options, as $PID, its window as $WINDOW, and waits for its first
# picture: shown once it waits for a key, having named its way of presenting.
start() {
    x_launch 10 "window-test $*" "$SCRATCH/test.log" "$WINDOW_TEST" "$@"
    x_focus
    x_until 10 grep -q '^path ' "$SCRATCH/test.log" || fail "window-test $* did not start"
    x_settle "" 10 || fail "window-test $*: the first picture did not stand"
}
# Runs the command (xdotool's, to the window) and waits for the new picture to stand.
change() {
    local before
    before=$(x_picture)
    "$@"
    x_settle "$before" 10 || fail "no new picture after $*"
}
keys_arrived() { [ "$(grep -c -x -E '007[89A]' "$SCRATCH/test.log")" = "$1" ]; }
size_is() { [ "$(size_of)" = "$1" ]; }
# Screenshot of the window ($1 names it); prints the checksum of its pixels.
shot() {
    import -window "$WINDOW" "$SCRATCH/$1.png" || fail "no screenshot of $1"
    [ -n "$SHOTS" ] && cp "$SCRATCH/$1.png" "$SHOTS/"
    convert "$SCRATCH/$1.png" -depth 8 rgb:- | md5sum | cut -c1-32
}
pixel() { convert "$1" -format "%[hex:u.p{$2,$3}]" info:; }
size_of() { xwininfo -id "$WINDOW" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

# The same picture, the same steps, through each path.
first=() resized=() even=() moved=() faded=()
paths=(renderer surface xrender xput)
for path in "${paths[@]}"; do
    KTOTAM_PRESENT=$path start --marker
    first[${#first[@]}]=$(shot "$path-first")
    xdotool windowmove --sync "$WINDOW" 0 0
    change xdotool windowsize --sync "$WINDOW" 1280 1010
    even[${#even[@]}]=$(shot "$path-even-rows")
    change xdotool windowsize --sync "$WINDOW" 1000 760
    resized[${#resized[@]}]=$(shot "$path-resized")
    change xdotool key x key y key z
    x_until 5 keys_arrived 3 || fail "$path: the three keys did not arrive"
    x_settle "" 10 || fail "$path: the marker did not stand"
    moved[${#moved[@]}]=$(shot "$path-marker-moved")
    change xdotool key f
    faded[${#faded[@]}]=$(shot "$path-faded")
    x_stop
done
for i in 1 2 3; do
    p=${paths[$i]}
    [ "${first[0]}" = "${first[$i]}" ] || fail "$p and the renderer differ at the first size"
    [ "${even[0]}" = "${even[$i]}" ] || fail "$p and the renderer differ at 1280x1010 (4x5)"
    [ "${resized[0]}" = "${resized[$i]}" ] || fail "$p and the renderer differ after a resize"
    [ "${moved[0]}" = "${moved[$i]}" ] || fail "$p and the renderer differ after the rows the marker changed"
    [ "${faded[0]}" = "${faded[$i]}" ] || fail "$p and the renderer differ after a fade"
done
[ "${moved[1]}" != "${faded[1]}" ] || fail "the fade changed nothing"
# At 1280x1010 the picture is 1280x1000 from row 5: its white frame is on rows 5 and 1004, the
# border above and below it.
for at in "0 5" "1279 1004"; do
    # shellcheck disable=SC2086
    [ "$(pixel "$SCRATCH/surface-even-rows.png" $at)" = FFFFFF ] || fail "at 4x5 the picture's corner ($at) is not there"
done
for at in "0 4" "1279 1005"; do
    # shellcheck disable=SC2086
    [ "$(pixel "$SCRATCH/surface-even-rows.png" $at)" != FFFFFF ] || fail "at 4x5 the picture reaches ($at)"
done
# Every row five pixels tall: down the one-pixel checkerboard (picture rows 111 to 198 in
# column 2) the colour changes at every fifth row of the window, never sooner or later.
runs=$(convert "$SCRATCH/surface-even-rows.png" -crop 1x440+10+560 -depth 8 txt:- |
    awk 'NR > 1 { if ($3 != last) { if (n) print n; n = 0; last = $3 } ++n } END { print n }' | sort -u)
[ "$runs" = 5 ] || fail "at 4x5 the checkerboard's rows are $(printf '%s' "$runs" | tr '\n' ' ') pixels tall, not all 5"
[ "${resized[1]}" != "${moved[1]}" ] || fail "the marker did not move"

# Left to choose, under Xvfb (whose OpenGL is software) the X server's scaling is taken, and no
# OpenGL driver is loaded at all.
start
if grep -q -E "swrast|llvmpipe|libGLX_mesa|dri\.so" "/proc/$PID/maps"; then
    fail "OpenGL was loaded where it can only be software"
fi
grep -q -x "path xrender" "$SCRATCH/test.log" || fail "left to choose, the path was $(grep '^path ' "$SCRATCH/test.log")"
x_stop

# Full screen with palette entry 0 dark blue (10, 20, 40 of 63: 28 51 A2 in 8 bits).
BORDER=2851A2
start --border --fullscreen
x_until 5 size_is 1280x1024 || fail "--fullscreen gave a window of $(size_of)"
x_settle "" 10 || fail "the full screen picture did not stand"
full=$(shot window-fullscreen-border)
img=$SCRATCH/window-fullscreen-border.png
# The picture at 4x5: 1280x1000 from row 12; the test picture's white frame marks its edges.
for at in "0 0" "640 11" "640 1012" "640 1023"; do
    # shellcheck disable=SC2086
    [ "$(pixel "$img" $at)" = $BORDER ] || fail "the border at ($at) is $(pixel "$img" $at), not $BORDER"
done
for at in "0 12" "1279 12" "0 1011" "1279 1011"; do
    # shellcheck disable=SC2086
    [ "$(pixel "$img" $at)" = FFFFFF ] || fail "the picture's corner at ($at) is not there"
done
xdotool key alt+Return
x_until 5 size_is 960x720 || fail "back from full screen, the window is $(size_of)"
x_settle "" 10 || fail "the picture back in the window did not stand"
shot back-in-window >/dev/null
for at in "0 0" "959 719"; do
    # shellcheck disable=SC2086
    [ "$(pixel "$SCRATCH/back-in-window.png" $at)" = FFFFFF ] || fail "back in the window, the corner ($at) is cut"
done
xdotool key alt+Return
x_until 5 size_is 1280x1024 || fail "alt+Return did not go back to full screen"
x_settle "" 10 || fail "the full screen picture did not stand again"
[ "$(shot fullscreen-again)" = "$full" ] || fail "full screen again shows another picture"
x_stop
echo "PASS: every present path alike; full screen with the border in entry 0's colour"
