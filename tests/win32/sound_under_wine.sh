#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program with --sound --voice under Wine, on Xvfb with openbox, in a Wine prefix of
# its own, its sound file beside its art: once with a sound device (Wine's ALSA driver on ALSA's
# null device, which takes the samples and plays nothing) and once with Wine's audio drivers
# turned off, so the system's waveform audio has no device. Both times a game is played to a
# visitor at the door, ended with Backspace, and the program ends with status 0 at "y"; with
# the device it says nothing, without it one line that there is no sound.
#
#   sound_under_wine.sh KTOTAM_EXE DATA_DIR READ_SIGN
#
# DATA_DIR holds the art and the sound file; READ_SIGN is this machine's window-sign. Exits 77
# (skipped) when Wine, Xvfb, openbox, xdotool or ImageMagick is missing.
set -u
usage="usage: sound_under_wine.sh KTOTAM_EXE DATA_DIR READ_SIGN"
KTOTAM=${1:?$usage}
DATA=${2:?$usage}
READ_SIGN=${3:?$usage}
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../window/x_session.sh"
x_need Xvfb openbox xdotool import md5sum wine wineboot wineserver
[ -x "$READ_SIGN" ] || fail "$READ_SIGN is not there: the build machine's own tools are built with the tests (or named by KTOTAM_HOST_BUILD)"
READ_SIGN=$(realpath "$READ_SIGN")
DATA=$(realpath "$DATA")
[ -f "$DATA/ktotam.snd" ] || fail "no sound file in $DATA"

x_start --wm
# ALSA's default device for Wine's ALSA driver: the null device, in a home of the test's own.
export HOME="$SCRATCH/home"
mkdir -p "$HOME"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
x_wine_prefix
INSTALLED="$WINEPREFIX/drive_c/Program Files/ktotam"
mkdir -p "$INSTALLED"
cp "$KTOTAM" "$INSTALLED/ktotam.exe"
cp "$DATA"/*.pic "$DATA/ktotam.snd" "$INSTALLED/"
cd "$WINEPREFIX/drive_c" || fail "no prefix"

# One game with the sound on, as WINEDLLOVERRIDES $1 leaves Wine's audio drivers; $2 names it.
play() {
    WINEDLLOVERRIDES="mscoree,mshtml=;$1" x_launch 60 "ktotam.exe under Wine ($2)" "$SCRATCH/game.log" \
        wine "$INSTALLED/ktotam.exe" --sound --voice
    x_focus
    x_to_menu 2
    xdotool key 1
    x_until 30 x_sign 2 || fail "no visitor came to the door ($2)"
    x_end_game
    xdotool key y
    x_wait_exit 30 || fail "the program did not end within 30 s of the last answer ($2)"
    [ "$X_STATUS" -eq 0 ] || { cat "$SCRATCH/game.log"; fail "the program ended with status $X_STATUS ($2)"; }
    SAID=$(grep -c '^ktotam: ' "$SCRATCH/game.log")
}

play "winepulse.drv=d" "a sound device"
[ "$SAID" -eq 0 ] || { cat "$SCRATCH/game.log"; fail "with a sound device the program said something"; }
play "winealsa.drv,winepulse.drv=d" "no sound device"
if [ "$SAID" -ne 1 ] || ! grep -q '^ktotam: no sound: ' "$SCRATCH/game.log"; then
    cat "$SCRATCH/game.log"
    fail "without a sound device the program said $SAID lines, not one about the sound"
fi
echo "PASS: a game with the sound on under Wine, with a sound device and without one"
