#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program in a real window under Wine, on Xvfb with openbox, in a Wine prefix of its
# own, laid out as an installed game: ktotam.exe and its art in C:\Program Files\ktotam, started
# from the player's profile folder.
#   - The title page in the window, at a whole-number scale (4x5, the client area made
#     1300x1040), is the headless runner's snapshot of the same page scaled, pixel for pixel; the
#     border around it is one colour, palette entry 0's black.
#   - A game of Latin letters played with xdotool: two visitors let in, each by the sign read
#     from the window, then Backspace and the name «Wine». The record file lands in the
#     prefix's %APPDATA%\ktotam\ (the journal beside it), nowhere else, and holds the same bytes
#     as the one the headless runner writes for the same play. The program ends with status 0
#     at "y" (no more games).
#
#   window_under_wine.sh KTOTAM_EXE ART_DIR REPLAY READ_SIGN [SHOT_DIR]
#
# REPLAY and READ_SIGN are this machine's own ktotam-replay and window-sign (the headless
# runner, and the tool that reads a visitor's sign from a screenshot); with SHOT_DIR, the
# window's screenshots are kept there (desktop.png: the window in its frame). Exits 77
# (skipped) when Wine, Xvfb, openbox, xdotool or ImageMagick is missing.
set -u
usage="usage: window_under_wine.sh KTOTAM_EXE ART_DIR REPLAY READ_SIGN [SHOT_DIR]"
KTOTAM=${1:?$usage}
ART=${2:?$usage}
REPLAY=${3:?$usage}
READ_SIGN=${4:?$usage}
SHOTS=${5:-}
# Room for a client area of 1300x1040 in openbox's frame.
X_SCREEN=1600x1200
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../window/x_session.sh"
x_need Xvfb openbox xdotool setxkbmap import convert compare cmp od wine wineboot wineserver
for tool in "$REPLAY" "$READ_SIGN"; do
    [ -x "$tool" ] || fail "$tool is not there: the build machine's own tools are built with the tests (or named by KTOTAM_HOST_BUILD)"
done
REPLAY=$(realpath "$REPLAY")
READ_SIGN=$(realpath "$READ_SIGN")
ART=$(realpath "$ART")

x_start --wm
setxkbmap -layout us || fail "setxkbmap does not work on $DISPLAY"
started=$SECONDS
x_wine_prefix
echo "a new Wine prefix in $((SECONDS - started)) s"
USER_DIR="$WINEPREFIX/drive_c/users/$(id -un)"
[ -d "$USER_DIR" ] || fail "no profile folder $USER_DIR in the prefix: $(ls "$WINEPREFIX/drive_c/users")"
APPDATA_DIR="$USER_DIR/AppData/Roaming/ktotam"

INSTALLED="$WINEPREFIX/drive_c/Program Files/ktotam"
mkdir -p "$INSTALLED"
cp "$KTOTAM" "$INSTALLED/ktotam.exe"
cp "$ART"/*.pic "$INSTALLED/"
cd "$USER_DIR" || fail "no profile folder"

# The headless runner's play: the title page that waits for Enter, snapped; a game of Latin
# letters, the bot letting in the visitors until it is turned off between the second and the
# third (the visitors' course is the same whatever the characters are), Backspace; the name,
# the table, "y". Two let in, Backspace a wrong key: 2 x 14 - 1 = 27 points.
HEADLESS="$SCRATCH/headless"
mkdir "$HEADLESS"
cp "$ART"/*.pic "$HEADLESS/"
cat >"$SCRATCH/play.replay" <<'EOF'
wait 4000
snap title.png
key Enter
wait 3000
key Enter
wait 3000
key Enter
bot on
wait 3000
key 2
wait 3000
key 1
wait 14500
bot off
key Backspace
wait 8000
type Wine
wait 1000
key Enter
wait 2000
key Enter
wait 2000
key y
EOF
"$REPLAY" --time 0 --dir "$HEADLESS" --snap-dir "$HEADLESS" "$SCRATCH/play.replay" >"$SCRATCH/replay.log" 2>&1 ||
    { cat "$SCRATCH/replay.log"; fail "the headless runner failed"; }
SCORE=27
score_of() { od -An -t d2 -j 14 -N 2 "$1" | tr -d ' '; }
[ "$(score_of "$HEADLESS/ZARN1-R.REC")" = "$SCORE" ] ||
    fail "the headless play scored $(score_of "$HEADLESS/ZARN1-R.REC"), not $SCORE: its script no longer lets in two visitors"

x_launch 60 "ktotam.exe under Wine" "$SCRATCH/game.log" wine "$INSTALLED/ktotam.exe"
echo "the window shown $((SECONDS - started)) s after the prefix was begun"
x_focus
title=$(xdotool getwindowname "$WINDOW")
[ "$title" = "Кто там? — LAT" ] || fail "the window's title is «$title»"

x_settle "" 60 || fail "the title page did not settle"
# The window as a player first sees it, in its frame with title and icon (docs/windows.png).
[ -n "$SHOTS" ] && import -frame -window "$WINDOW" "$SHOTS/desktop.png"

# 4x5 is the largest pair of whole-number scales near 4:3 in 1300x1040: the picture is
# 1280x1000 at (10, 20), a border of 10 and 20 pixels around it.
xdotool windowsize --sync "$WINDOW" 1300 1040
size=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p')
[ "$size" = 1300x1040 ] || fail "the client area is $size, not 1300x1040"
convert "$HEADLESS/title.png" -scale 400%x500% "$SCRATCH/title-4x5.png"
differ=""
for _ in $(seq 30); do
    import -window "$WINDOW" "$SCRATCH/title-window.png" 2>/dev/null
    convert "$SCRATCH/title-window.png" -crop 1280x1000+10+20 +repage "$SCRATCH/title-picture.png"
    differ=$(compare -metric AE "$SCRATCH/title-4x5.png" "$SCRATCH/title-picture.png" null: 2>&1)
    [ "$differ" = 0 ] && break
    sleep 1
done
x_shot title
[ "$differ" = 0 ] || fail "the title page in the window differs from the headless snapshot in $differ pixels"
border=$(convert "$SCRATCH/title-window.png" -fill black -draw "rectangle 10,20 1289,1019" -unique-colors \
    -depth 8 txt:- | sed -n 's/.*\(#[0-9A-F]\{6\}\).*/\1/p' | sort -u)
[ "$border" = "#000000" ] || fail "the border is not all black: $(echo "$border" | head -n 5)"

x_step title-page-2 retry Return
x_step title-page-3 retry Return
x_step menu retry Return
x_step menu-latin no 2
xdotool key 1
x_let_in 2 90 2 || fail "two visitors could not be let in within 90 s"
x_end_game
x_shot results
xdotool type --delay 150 Wine
x_step record-table no Return
x_step play-again no Return
xdotool key y
x_wait_exit 30 || fail "the program did not end within 30 s of the last answer"
[ "$X_STATUS" -eq 0 ] || { cat "$SCRATCH/game.log"; fail "the program ended with status $X_STATUS"; }

RECORD="$APPDATA_DIR/ZARN1-R.REC"
[ -f "$RECORD" ] || fail "no record file in %APPDATA%\\ktotam: $(find "$WINEPREFIX/drive_c" -name ZARN1-R.REC)"
[ -f "$APPDATA_DIR/ktotam-journal.jsonl" ] || fail "the journal is not beside the record file: $(ls -A "$APPDATA_DIR")"
elsewhere=$(find "$WINEPREFIX/drive_c" \( -name ZARN1-R.REC -o -name ktotam-journal.jsonl \) ! -path "$APPDATA_DIR/*")
[ -z "$elsewhere" ] || fail "written elsewhere too: $elsewhere"
if ! cmp "$HEADLESS/ZARN1-R.REC" "$RECORD"; then
    echo "the window's play (score $(score_of "$RECORD")):"
    od -A d -c "$RECORD"
    echo "the headless runner's:"
    od -A d -c "$HEADLESS/ZARN1-R.REC"
    fail "the record file differs from the headless runner's"
fi
echo "PASS: the title page as the headless runner draws it, a game to the same record in %APPDATA%\\ktotam, byte for byte (score $SCORE; $((SECONDS - started)) s under Wine)"
