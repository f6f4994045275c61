#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` under a prefix of its own: the tree a package holds (the program in games/,
# its art in share/games/ktotam/, the menu entry, the icons, the AppStream data, the manual
# pages, English and Russian, and the Russian messages), checked with the desktop's own validators where they are installed; the installed
# program finds its art from its own folder, also once the whole tree is moved; without its
# art it names the missing file and the folders searched. Runs under SDL's dummy video driver.
#
#   installed_tree.sh BUILD_DIR APP_ID
set -u
BUILD=${1:?usage: installed_tree.sh BUILD_DIR APP_ID}
APP_ID=${2:?usage: installed_tree.sh BUILD_DIR APP_ID}
# A cross-built program runs under the emulator the build names (nothing in a native build).
read -ra EMULATOR <<<"${KTOTAM_EMULATOR:-}"
# shellcheck source=tests/cli/started.sh
source "$(dirname "${BASH_SOURCE[0]}")/../cli/started.sh"
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export SDL_VIDEODRIVER=dummy HOME="$SCRATCH/home"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME
mkdir -p "$HOME" "$SCRATCH/cwd"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

PREFIX="$SCRATCH/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$SCRATCH/install.log" 2>&1 ||
    { cat "$SCRATCH/install.log"; echo "FAIL: cmake --install"; exit 1; }

files="games/ktotam share/games/ktotam/zarn1-h.pic share/games/ktotam/zarn1-1.pic
share/applications/$APP_ID.desktop share/metainfo/$APP_ID.metainfo.xml
share/man/man6/ktotam.6.gz share/man/ru/man6/ktotam.6.gz share/locale/ru/LC_MESSAGES/ktotam.mo"
for size in 16 22 24 32 48 64 128 256; do
    files="$files share/icons/hicolor/${size}x${size}/apps/ktotam.png"
done
for f in $files; do
    [ -f "$PREFIX/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/ktotam.png"
    file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "not a $size x $size RGBA icon: $(file "$icon")"
done
grep -qx "Exec=ktotam" "$PREFIX/share/applications/$APP_ID.desktop" || fail "the menu entry does not start ktotam"
grep -qx "StartupWMClass=$APP_ID" "$PREFIX/share/applications/$APP_ID.desktop" ||
    fail "the menu entry's StartupWMClass is not the desktop ID $APP_ID"
# Debian's own files (the copyright file, the changelogs) are the package's, not the tree's.
[ ! -e "$PREFIX/share/doc" ] || fail "cmake --install installs share/doc: $(find "$PREFIX/share/doc")"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$PREFIX/share/metainfo/$APP_ID.metainfo.xml" ||
    fail "the AppStream data names no project licence"
zcat "$PREFIX/share/man/man6/ktotam.6.gz" | grep -q '^\.TH KTOTAM 6' || fail "the manual page is not section 6"

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$PREFIX/share/applications/$APP_ID.desktop" 2>&1) ||
        fail "desktop-file-validate: $out"
    grep -E "error|warning" <<<"$out" && fail "desktop-file-validate: $out"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$PREFIX/share/metainfo/$APP_ID.metainfo.xml" >"$SCRATCH/as.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$SCRATCH/as.log")"
fi

# Starts the installed program from a folder without art files; a game that found its art
# waits for keys, and SIGTERM ends it with status 0.
plays() {
    local exe=$1
    (cd "$SCRATCH/cwd" && exec "${EMULATOR[@]}" "$exe") >"$SCRATCH/out" 2>"$SCRATCH/err" &
    local pid=$!
    # However slowly it starts on a loaded machine, the game then runs until it is ended.
    catches_term "$pid" 60 && sleep 3
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        fail "$exe ended by itself with status $?: $(cat "$SCRATCH/err")"
        return
    fi
    kill -TERM "$pid"
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$exe: SIGTERM gave status $status"
}
plays "$PREFIX/games/ktotam"
mv "$PREFIX" "$SCRATCH/moved"
plays "$SCRATCH/moved/games/ktotam"
# The moved tree's program still finds its Russian messages, in its ../share/locale.
if locale -a 2>/dev/null | grep -qix "ru_RU.utf-\?8"; then
    LANG=ru_RU.UTF-8 LC_ALL='' LANGUAGE='' "${EMULATOR[@]}" "$SCRATCH/moved/games/ktotam" --help | grep -qF "Клавиши:" ||
        fail "the moved tree's program gives no Russian --help"
fi

# Without its title art: the file and the folders searched are named, then the abort (unless
# the folder the build was configured for holds a copy, as where the game is installed).
rm "$SCRATCH/moved/share/games/ktotam/zarn1-h.pic"
configured=$(LANGUAGE=en "${EMULATOR[@]}" "$SCRATCH/moved/games/ktotam" --help | grep -B1 "The record table is kept in" |
    head -n1 | sed 's/^ *//')
if [ -f "$configured/zarn1-h.pic" ]; then
    echo "SKIP: the missing art check (the configured folder $configured has the art)"
else
(cd "$SCRATCH/cwd" && timeout 20 "${EMULATOR[@]}" "$SCRATCH/moved/games/ktotam") >"$SCRATCH/out" 2>"$SCRATCH/err"
status=$?
[ "$status" -eq 3 ] || fail "without its art the program ended with status $status, not 3"
head -n1 "$SCRATCH/err" | grep -qF "ktotam: cannot open the art file zarn1-h.pic; looked in: $SCRATCH/cwd, $SCRATCH/moved/games," ||
    fail "the missing art file is not named with the places searched: $(cat "$SCRATCH/err")"
grep -qF "$SCRATCH/moved/share/games/ktotam" "$SCRATCH/err" || fail "the installed art folder is not among the places: $(cat "$SCRATCH/err")"
[ "$(tail -n1 "$SCRATCH/err")" = "Abnormal program termination" ] || fail "no abort message: $(cat "$SCRATCH/err")"
fi
[ -z "$(find "$SCRATCH/cwd" "$HOME" -mindepth 1)" ] || fail "the runs left files behind"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: the installed tree"
