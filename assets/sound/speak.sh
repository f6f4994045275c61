#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Says every line of the names list (assets/sound/names.txt) with espeak-ng into a WAV file of
# its own, OUT_DIR/N.wav for the N-th sound of the list (from 0), for the asset tool to put
# into the sound file. Run at build time; the game itself needs no speech engine.
#   speak.sh NAMES OUT_DIR
set -eu
names=$1
out=$2
mkdir -p "$out"
tab=$(printf '\t')
n=0
while IFS="$tab" read -r key voice words; do
    case "$key" in
        '' | '# '*) continue ;;
    esac
    # A steady, unhurried voice: a child listens to one name at a time.
    espeak-ng -v "$voice" -s 140 -w "$out/$n.wav" -- "$words"
    n=$((n + 1))
done <"$names"
# The mark that every file is there, for the build to depend on.
echo "$n" >"$out/count"
