#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a player gets it: the source package laid out from this tree
# (scripts/debian-source) and built with dpkg-buildpackage, the suite's headless part run in
# the build; lintian on the .changes finds no error or warning; a second build, later, in
# another folder and without the tests, gives the same .deb files byte for byte. Then it is
# installed with apt-get, the autopkgtest passes, the desktop's validators pass; the installed
# /usr/games/ktotam started from a home folder under Xvfb with a window manager (openbox,
# when installed) finds its art, shows its title (read with xprop) and its icon, is played
# through xdotool to a new record, which lands in ~/.local/share/ktotam/ZARN1-R.REC; then
# apt-get removes the package and nothing of it is left behind.
#
#   install_package.sh APP_ID READ_SIGN [SHOT_DIR]
#
# READ_SIGN is the window-sign tool, which reads the waiting visitor's character from a
# screenshot. With SHOT_DIR, screenshots of the window are kept there. Exits 77 (skipped)
# where it cannot run: not root, no apt-get, a missing build or X tool, or ktotam already
# installed.
set -u
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
APP_ID=${1:?usage: install_package.sh APP_ID READ_SIGN [SHOT_DIR]}
READ_SIGN=$(realpath "${2:?usage: install_package.sh APP_ID READ_SIGN [SHOT_DIR]}")
SHOTS=${3:-}
skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in apt-get dpkg dpkg-buildpackage dh lintian autopkgtest Xvfb xdotool xprop import setxkbmap; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
if dpkg-query -W -f='${Status}' ktotam 2>/dev/null | grep -q "install ok installed"; then
    skip "ktotam is installed on this machine already; the test installs and removes it"
fi

# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../window/x_session.sh"
chmod 755 "$SCRATCH"
INSTALLED=""
cleanup() {
    x_cleanup
    # A failed run must not leave the package on the machine.
    [ -n "$INSTALLED" ] && apt-get -o DPkg::Lock::Timeout=600 purge -y ktotam >/dev/null 2>&1
}
trap cleanup EXIT
step() { echo "--- $*"; }

ARCH=$(dpkg --print-architecture)
step "dpkg-buildpackage -us -uc"
start=$(date +%s)
FIRST=$("$SOURCE/scripts/debian-source" "$SCRATCH/first") || fail "scripts/debian-source"
(cd "$FIRST" && dpkg-buildpackage -us -uc) >"$SCRATCH/build.log" 2>&1 ||
    { tail -n 60 "$SCRATCH/build.log"; fail "dpkg-buildpackage"; }
grep -E "^dpkg-buildpackage: info|tests passed|^Skipped in the package build|building package" "$SCRATCH/build.log"
echo "built in $(($(date +%s) - start)) s"
DEB="$SCRATCH/first/ktotam_1.0-1_$ARCH.deb"
CHANGES="$SCRATCH/first/ktotam_1.0-1_$ARCH.changes"
for f in "$DEB" "$SCRATCH/first/ktotam-dbgsym_1.0-1_$ARCH.deb" "$SCRATCH/first/ktotam_1.0-1.dsc" "$CHANGES"; do
    [ -f "$f" ] || fail "dpkg-buildpackage made no $(basename "$f"): $(ls "$SCRATCH/first")"
done
dpkg-deb -f "$DEB" Depends | grep -q "libsdl2" || fail "no computed library dependencies: $(dpkg-deb -f "$DEB" Depends)"
# Built with the flags dpkg-buildflags gives, not the presets' own optimisation.
grep -q -- "-O3" "$SCRATCH/build.log" && fail "the package build compiles with -O3"
grep -q -- "-g -O2 .*-fstack-protector-strong" "$SCRATCH/build.log" || fail "the package build does not compile with dpkg-buildflags' flags"

step "lintian --pedantic --display-info on the .changes"
lintian --pedantic --display-info --fail-on error,warning "$CHANGES" 2>&1 | grep -v "running with root privileges" |
    tee "$SCRATCH/lintian.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors or warnings"

step "a second build, in another folder, later, without the tests: the same .deb files"
SECOND=$("$SOURCE/scripts/debian-source" "$SCRATCH/second/elsewhere") || fail "scripts/debian-source"
(cd "$SECOND" && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b) >"$SCRATCH/build2.log" 2>&1 ||
    { tail -n 60 "$SCRATCH/build2.log"; fail "the second dpkg-buildpackage"; }
for deb in "$SCRATCH"/first/*.deb; do
    other="$SCRATCH/second/elsewhere/$(basename "$deb")"
    sha256sum "$deb" "$other" | sed "s,$SCRATCH/,,"
    cmp -s "$deb" "$other" || fail "$(basename "$deb") differs between the two builds"
done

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
step "the installed folders in --help and the manual page"
/usr/games/ktotam --help >"$SCRATCH/help" 2>&1 || fail "--help of the installed game"
cat "$SCRATCH/help"
[ "$(grep -cxF "    /usr/share/games/ktotam" "$SCRATCH/help")" -eq 1 ] || fail "--help does not name /usr/share/games/ktotam once"
grep -q /usr/local "$SCRATCH/help" && fail "--help names /usr/local"
zcat /usr/share/man/man6/ktotam.6.gz | grep -q /usr/local && fail "the manual page names /usr/local"
step "the autopkgtest, on the installed package"
autopkgtest "$CHANGES" -- null >"$SCRATCH/autopkgtest.log" 2>&1 ||
    { cat "$SCRATCH/autopkgtest.log"; fail "autopkgtest"; }
sed -n '/@@@@@@@@@@@@@@@@@@@@ summary/,$p' "$SCRATCH/autopkgtest.log" | grep -E "^[^ ]+ +(PASS|FAIL|SKIP|FLAKY)"
if command -v desktop-file-validate >/dev/null 2>&1; then
    step "desktop-file-validate"
    desktop-file-validate "/usr/share/applications/$APP_ID.desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    step "appstreamcli validate --no-net"
    appstreamcli validate --no-net "/usr/share/metainfo/$APP_ID.metainfo.xml" || fail "appstreamcli validate"
fi

step "a display with a window manager"
if command -v openbox >/dev/null 2>&1; then
    x_start --wm
else
    x_start
    echo "openbox is not installed: no window manager"
fi
setxkbmap -layout us || fail "setxkbmap does not work on $DISPLAY"

step "the installed game, started from a home folder"
export HOME="$SCRATCH/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
cd "$HOME" || fail "no home folder"
x_launch 30 "the game" "$SCRATCH/game.log" env LANG=C.UTF-8 /usr/games/ktotam
# The keys go through XTEST, as from a keyboard, to the window that has the focus.
x_focus


x_settle "" 60 || { cat "$SCRATCH/game.log"; fail "the title did not settle: the art was not found?"; }
x_shot title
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
# A dock groups the window under its launcher by the class the menu entry names.
class=$(xprop -id "$WINDOW" WM_CLASS)
wmclass=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$APP_ID.desktop")
{ [ "$class" = "WM_CLASS(STRING) = \"$APP_ID\", \"$wmclass\"" ] && [ "$wmclass" = "$APP_ID" ]; } ||
    fail "the window's class ($class) is not the menu entry's StartupWMClass ($wmclass)"
xprop -id "$WINDOW" _NET_WM_ICON | grep -q "Icon (64 x 64)" || fail "the window has no 64x64 icon"

step "playing to a record"
x_step title-page-2 retry Return
x_step title-page-3 retry Return
x_step menu retry Return
x_step menu-latin no 2
xdotool key 1
# Each waiting visitor's character, read from the window and typed, until two are let in.
x_let_in 2 90 2 || fail "no visitor could be let in within 90 s"
x_end_game
x_shot results
xdotool type --delay 150 "Tester"
x_step record-table no Return
x_step play-again no Return
xdotool key y
x_wait_exit 30 || fail "the game did not end within 30 s of the last answer"
[ "$X_STATUS" -eq 0 ] || { cat "$SCRATCH/game.log"; fail "the game ended with status $X_STATUS"; }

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
