#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window heard: the program with --sound under Xvfb, its sound written by SDL's disk
# audio driver at a sound card's pace. window-knock watches the door's sign cell of the window
# and the growing sound file from outside: what is written is not silent, and the knock starts
# within 50 ms of the visitor's arrival at the door as the window shows it. Then the program
# without any sound device: one line on standard error says so, and the game plays on to its
# end all the same.
#
#   sound_in_window.sh KTOTAM READ_SIGN WINDOW_KNOCK SOUND_FILE
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u

usage="usage: sound_in_window.sh KTOTAM READ_SIGN WINDOW_KNOCK SOUND_FILE"
KTOTAM=$(realpath "${1:?$usage}")
READ_SIGN=$(realpath "${2:?$usage}")
KNOCK=$(realpath "${3:?$usage}")
SOUND_FILE=$(realpath "${4:?$usage}")
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
x_need Xvfb xdotool import md5sum
x_start
mkdir "$SCRATCH/play"
cd "$SCRATCH/play" || fail "no scratch directory"
export XDG_DATA_HOME="$SCRATCH/data"

# From the first title page to the Latin game's menu.
to_the_menu() {
    x_focus
    x_to_menu 2
}

# The results, then "y" for no more: the program ends by itself with status 0.
to_the_end() {
    x_end_game
    xdotool key y
    x_wait_exit 30 || fail "the program did not end within 30 s of the last answer"
    [ "$X_STATUS" -eq 0 ] || { cat "$SCRATCH/game.log"; fail "the program ended with status $X_STATUS"; }
}

AUDIO=$SCRATCH/audio.raw
x_launch 30 "the program" "$SCRATCH/game.log" \
    env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" "$KTOTAM" --sound
to_the_menu
"$KNOCK" "$WINDOW" "$AUDIO" "$SOUND_FILE" 30 50 >"$SCRATCH/knock.txt" 2>&1 &
watcher=$!
sleep 0.5 # it sees the door empty first
xdotool key 1
wait "$watcher"
heard=$?
cat "$SCRATCH/knock.txt"
[ "$heard" -eq 0 ] || fail "the knock was not heard within 50 ms of the visitor's arrival"
to_the_end

# No sound device at all.
x_launch 30 "the program" "$SCRATCH/game.log" env SDL_AUDIODRIVER=no-such-driver "$KTOTAM" --sound
to_the_menu
xdotool key 1
x_until 30 x_sign 2 || fail "no visitor came to the door without a sound device"
to_the_end
said=$(grep -c . "$SCRATCH/game.log")
if [ "$said" -ne 1 ] || ! grep -q '^ktotam: no sound: ' "$SCRATCH/game.log"; then
    cat "$SCRATCH/game.log"
    fail "without a sound device the program said $said lines, not one about the sound"
fi
echo "PASS: the knock heard at the door in the window on $DISPLAY; silent and on without a device"
