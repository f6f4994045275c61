#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The helpers' keyboard strip in a real X window, for docs/: a game of Latin letters started
# with --hints, the visitor waiting at the door with its key lit, a wrong key typed (red in the
# balloon and on the keyboard): window-hints.png (the first window, 960x720) and
# window-hints-fullscreen.png (--fullscreen on a 1920x1080 screen, picture and strip whole at
# 4x). With the Windows build (build-windows) and Wine, windows-hints.png the same way.
#
#   window-hints.sh BUILD OUT_DIR [KTOTAM_EXE]
#
# Needs Xvfb, xdotool, setxkbmap and ImageMagick; Wine for the third.
set -u

BUILD=$(realpath "${1:?usage: window-hints.sh BUILD OUT_DIR [KTOTAM_EXE]}")
OUT=$(realpath "${2:?usage: window-hints.sh BUILD OUT_DIR [KTOTAM_EXE]}")
EXE=${3:+$(realpath "$3")}
for tool in Xvfb xdotool setxkbmap import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "window-hints: $tool is not installed"; exit 1; }
done

# One screenshot in an X session of its own: SCREEN, root or the window, the program and its
# options. The game is started by its keys at a calm pace (the title's pages, the menus), then
# a visitor is waited for and a wrong key ("x" where the visitor brings another) typed.
shoot() {
    local screen=$1 whole=$2 name=$3
    shift 3
    (
        export X_SCREEN=$screen
        # shellcheck source=tests/window/x_session.sh
        source "$(dirname "${BASH_SOURCE[0]}")/../tests/window/x_session.sh"
        if [ "${WINE:-}" ]; then
            x_start --wm
            x_wine_prefix
        else
            x_start
        fi
        setxkbmap -layout us
        mkdir "$SCRATCH/play"
        cd "$SCRATCH/play" || exit 1
        cp "$BUILD/data/zarn1-h.pic" "$BUILD/data/zarn1-1.pic" .
        x_launch 60 "the program" "$SCRATCH/game.log" "$@"
        x_focus
        sleep 5
        for key in Return Return Return 2 1; do
            xdotool key "$key"
            sleep 3
        done
        sleep 6
        xdotool key x
        sleep 0.5
        if [ "$whole" = root ]; then
            import -window root "$OUT/$name"
        else
            import -window "$WINDOW" "$OUT/$name"
        fi
        echo "window-hints: $name"
    )
}

shoot 1280x1024x24 window window-hints.png "$BUILD/ktotam" --hints
shoot 1920x1080x24 root window-hints-fullscreen.png "$BUILD/ktotam" --hints --fullscreen
if [ -n "$EXE" ] && command -v wine >/dev/null 2>&1; then
    WINE=yes shoot 1280x1024x24 window windows-hints.png wine "$EXE" --hints
fi
