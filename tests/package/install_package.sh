#!/bin/bash
# The Debian package as a player gets it: built by cpack from this build, checked with lintian,
# desktop-file-validate and appstreamcli, installed with apt-get; the installed
# /usr/games/ktotam started from a home folder under Xvfb with a window manager (openbox, when
# installed) finds its art, shows its title (read with xprop) and its icon, is played through
# xdotool to a new record, which lands in ~/.local/share/ktotam/ZARN1-R.REC; then apt-get
# removes the package and nothing of it is left behind.
#
#   install_package.sh BUILD_DIR APP_ID READ_SIGN [SHOT_DIR]
#
# READ_SIGN is the window-sign tool, which reads the waiting visitor's character from a
# screenshot. With SHOT_DIR, screenshots of the window are kept there. Exits 77 (skipped)
# where it cannot run: not root, no apt-get, a missing X tool, or ktotam already installed.
set -u
BUILD=$(realpath "${1:?usage: install_package.sh BUILD_DIR APP_ID READ_SIGN [SHOT_DIR]}")
APP_ID=${2:?usage: install_package.sh BUILD_DIR APP_ID READ_SIGN [SHOT_DIR]}
READ_SIGN=$(realpath "${3:?usage: install_package.sh BUILD_DIR APP_ID READ_SIGN [SHOT_DIR]}")
SHOTS=${4:-}
skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in apt-get dpkg cpack Xvfb xdotool xprop import setxkbmap; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
if dpkg-query -W -f='${Status}' ktotam 2>/dev/null | grep -q "install ok installed"; then
    skip "ktotam is installed on this machine already; the test installs and removes it"
fi

SCRATCH=$(mktemp -d)
chmod 755 "$SCRATCH"
XVFB_PID="" WM_PID="" GAME_PID="" INSTALLED=""
cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    # A failed run must not leave the package on the machine.
    [ -n "$INSTALLED" ] && apt-get -o DPkg::Lock::Timeout=600 purge -y ktotam >/dev/null 2>&1
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    if [ -n "${WINDOW:-}" ] && [ -n "$SHOTS" ]; then
        import -window "$WINDOW" "$SHOTS/failure.png" 2>/dev/null
    fi
    exit 1
}
step() { echo "--- $*"; }

step "cpack -G DEB"
(cd "$BUILD" && cpack -G DEB -B "$SCRATCH/cpack") >"$SCRATCH/cpack.log" 2>&1 ||
    { cat "$SCRATCH/cpack.log"; fail "cpack did not make the package"; }
DEB=$(ls "$SCRATCH"/cpack/ktotam_*.deb 2>/dev/null | head -n1)
[ -n "$DEB" ] || fail "no ktotam_*.deb from cpack"
dpkg-deb -f "$DEB" Depends | grep -q "libsdl2" || fail "no computed library dependencies: $(dpkg-deb -f "$DEB" Depends)"

if command -v lintian >/dev/null 2>&1; then
    step "lintian"
    lintian --fail-on error --pedantic "$DEB" 2>&1 | grep -v "running with root privileges" | tee "$SCRATCH/lintian.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors"
fi

step "apt-get install"
cp "$DEB" "$SCRATCH/"
DEB="$SCRATCH/$(basename "$DEB")"
INSTALLED=yes
(cd "$SCRATCH" && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y "./$(basename "$DEB")") \
    >"$SCRATCH/apt.log" 2>&1 || { cat "$SCRATCH/apt.log"; fail "apt-get install"; }
dpkg -L ktotam | sort >"$SCRATCH/files"
for f in /usr/games/ktotam /usr/share/games/ktotam/zarn1-h.pic /usr/share/games/ktotam/zarn1-1.pic \
    "/usr/share/applications/$APP_ID.desktop" "/usr/share/metainfo/$APP_ID.metainfo.xml" \
    /usr/share/man/man6/ktotam.6.gz /usr/share/icons/hicolor/48x48/apps/ktotam.png; do
    [ -f "$f" ] || fail "the package did not install $f"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
    step "desktop-file-validate"
    desktop-file-validate "/usr/share/applications/$APP_ID.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    step "appstreamcli validate --no-net"
    appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml" || fail "appstreamcli validate"
fi

step "a display with a window manager"
exec 3>"$SCRATCH/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$SCRATCH/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$SCRATCH/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || { cat "$SCRATCH/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
done
[ -s "$SCRATCH/display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 "$SCRATCH/display")"
setxkbmap -layout us || fail "setxkbmap does not work on $DISPLAY"
if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >"$SCRATCH/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox did not start"
else
    echo "openbox is not installed: no window manager"
fi

step "the installed game, started from a home folder"
export HOME="$SCRATCH/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
cd "$HOME" || fail "no home folder"
LANG=C.UTF-8 /usr/games/ktotam >"$SCRATCH/game.log" 2>&1 &
GAME_PID=$!
WINDOW=""
for _ in $(seq 300); do
    WINDOW=$(xdotool search --pid "$GAME_PID" 2>/dev/null | head -n1)
    [ -n "$WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || { cat "$SCRATCH/game.log"; fail "the game ended early"; }
    sleep 0.1
done
[ -n "$WINDOW" ] || fail "no window within 30 s"
# The keys go through XTEST, as from a keyboard, to the window that has the focus.
if [ -n "$WM_PID" ]; then
    xdotool windowactivate --sync "$WINDOW" || fail "openbox did not activate the window"
else
    xdotool windowfocus --sync "$WINDOW" || fail "cannot focus the window"
fi

picture() { import -window "$WINDOW" -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32; }
shot() { [ -n "$SHOTS" ] && import -window "$WINDOW" "$SHOTS/$1.png"; return 0; }
# Waits until the window stands still on a picture other than $1; gives up after $2 seconds.
settle() {
    local before=$1 deadline=$((SECONDS + $2)) a b
    while [ $SECONDS -lt $deadline ]; do
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        a=$(picture)
        sleep 1
        b=$(picture)
        [ "$a" = "$b" ] && [ "$a" != "$before" ] && return 0
    done
    return 1
}
# A key (xdotool's names), then the new picture; "retry" sends it again when not taken.
press() {
    local what=$1 retry=$2 before
    shift 2
    before=$(picture)
    xdotool key "$@"
    settle "$before" 10 && { shot "$what"; return 0; }
    if [ "$retry" = retry ]; then
        xdotool key "$@"
        settle "$before" 20 && { shot "$what"; return 0; }
    fi
    fail "no answer to $what ($*)"
}

settle "" 60 || { cat "$SCRATCH/game.log"; fail "the title did not settle: the art was not found?"; }
shot title
# The window as the desktop shows it, in its window manager's frame with title and icon.
[ -n "$SHOTS" ] && import -frame -window "$WINDOW" "$SHOTS/desktop.png"
step "the title and the icon, read with xprop"
# The title as the window manager reads it: _NET_WM_NAME in UTF-8; where the program leaves
# only WM_NAME, its bytes must still spell the title.
title=$(xprop -id "$WINDOW" _NET_WM_NAME)
if [ "$title" != '_NET_WM_NAME(UTF8_STRING) = "Кто там? — LAT"' ]; then
    echo "no _NET_WM_NAME ($title): WM_NAME is read"
    xprop -id "$WINDOW" -notype -f WM_NAME 8s ' = $0\n' WM_NAME
    [ "$(xdotool getwindowname "$WINDOW")" = "Кто там? — LAT" ] ||
        fail "the window's title is $(xdotool getwindowname "$WINDOW")"
fi
xprop -id "$WINDOW" WM_CLASS
xprop -id "$WINDOW" _NET_WM_ICON | grep -q "Icon (64 x 64)" || fail "the window has no 64x64 icon"

step "playing to a record"
press title-page-2 retry Return
press title-page-3 retry Return
press menu retry Return
press menu-latin no 2
xdotool key 1
# Each waiting visitor's character, read from the window and typed, until two are let in; a
# sign is read anew only once the last one is gone.
caught=0 typed="" deadline=$((SECONDS + 90))
size=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
while [ "$caught" -lt 2 ] && [ $SECONDS -lt $deadline ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while playing"
    # shellcheck disable=SC2086
    if char=$(import -window "$WINDOW" -depth 8 rgb:- 2>/dev/null | "$READ_SIGN" $size 91 144 2); then
        [ -n "$typed" ] && continue
        xdotool key "$char"
        typed=yes
        caught=$((caught + 1))
        echo "typed \"$char\" for the visitor at the door"
        [ "$caught" -eq 1 ] && { sleep 0.5; shot caught; }
    else
        typed=""
        sleep 0.05
    fi
done
[ "$caught" -ge 2 ] || fail "no visitor could be let in within 90 s"
# Backspace ends the game at the end of a frame; one typed while the door or the catcher's
# reaction plays is flushed with the next frame, so it is sent again until the results stand.
for _ in $(seq 10); do
    xdotool key BackSpace
    settle "" 4 && break
done
kill -0 "$GAME_PID" 2>/dev/null && settle "" 1 || fail "Backspace did not end the game"
shot results
xdotool type --delay 150 "Tester"
press record-table no Return
press play-again no Return
xdotool key y
status=""
for _ in $(seq 300); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
        wait "$GAME_PID"
        status=$?
        break
    fi
    sleep 0.1
done
GAME_PID="" WINDOW=""
[ -n "$status" ] || fail "the game did not end within 30 s of the last answer"
[ "$status" -eq 0 ] || { cat "$SCRATCH/game.log"; fail "the game ended with status $status"; }

step "the record in the player's data folder"
RECORD="$HOME/.local/share/ktotam/ZARN1-R.REC"
[ -f "$RECORD" ] || fail "no record file at $RECORD: $(find "$HOME" -mindepth 1)"
[ "$(stat -c %s "$RECORD")" -eq 208 ] || fail "the record file has $(stat -c %s "$RECORD") bytes, not 208"
grep -q "Tester" "$RECORD" || fail "the new record's name is not in the record file"
[ -z "$(find "$HOME" -maxdepth 1 -mindepth 1 ! -name .local)" ] || fail "the game wrote into the home folder: $(ls -A "$HOME")"

step "apt-get remove"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y ktotam >"$SCRATCH/remove.log" 2>&1 ||
    { cat "$SCRATCH/remove.log"; fail "apt-get remove"; }
INSTALLED=""
dpkg-query -W -f='${Status}' ktotam 2>/dev/null | grep -q "ok installed" && fail "ktotam is still installed"
left=""
while read -r f; do
    # Folders the package shares with others (/usr, /usr/share, ...) stay; its own files go.
    if [ -e "$f" ] && { [ ! -d "$f" ] || [ -z "$(ls -A "$f")" ] && ! dpkg -S "$f" >/dev/null 2>&1; }; then
        left="$left $f"
    fi
done <"$SCRATCH/files"
[ -z "$left" ] || fail "left behind by apt-get remove:$left"
[ -f "$RECORD" ] || fail "removing the package took the player's records"
echo "PASS: built, installed, played to a record, removed"
