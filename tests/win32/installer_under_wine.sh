#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a Windows player downloads, tried under Wine in a Wine prefix of its own:
#   - cpack makes the installer and the portable zip from this build;
#   - the installer asks for no administrator (its manifest runs it as the player) and, run
#     silently (/S), puts the game in %LOCALAPPDATA%\Programs\ktotam with its art in data\, a
#     shortcut «Кто там» in the player's Start menu whose target is the installed ktotam.exe,
#     and an Apps entry under HKCU (none under HKLM) named «Кто там?»;
#   - the installed game, started from the shortcut's target in its working folder, answers
#     --version, and started through the shortcut itself shows its window titled «Кто там?» with
#     the title page drawn, writing nothing into the installed folder;
#   - the silent uninstaller (waited for: it runs from a copy of itself) leaves nothing of the
#     program in the prefix, neither files nor shortcut nor registry entries, and keeps the record
#     file and the journal in %APPDATA%\ktotam byte for byte;
#   - the zip holds one folder with ktotam.exe (the installer's own), the two art files beside
#     it and the licence and read-me as Windows text files.
#
#   installer_under_wine.sh BUILD_DIR
#
# Exits 77 (skipped) when Wine, makensis, cpack, Xvfb, xdotool or ImageMagick is missing.
set -u
BUILD=$(realpath "${1:?usage: installer_under_wine.sh BUILD_DIR}")
# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../window/x_session.sh"
x_need wine wineboot wineserver winepath makensis cpack Xvfb xdotool xprop import convert iconv od cmp unzip
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] || fail "no project version in $BUILD/CMakeCache.txt"

# The prefix is the test's own, and so is the home folder: Wine's menu builder, were it to run,
# writes desktop entries there, not into this machine's menus.
export WINEPREFIX="$SCRATCH/prefix" WINEDEBUG=-all HOME="$SCRATCH/home"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME"
cleanup() {
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    x_cleanup
}
trap cleanup EXIT
step() { echo "--- $*"; }

step "cpack"
(cd "$BUILD" && cpack -B "$SCRATCH/cpack") >"$SCRATCH/cpack.log" 2>&1 ||
    { cat "$SCRATCH/cpack.log"; fail "cpack did not make the packages"; }
SETUP="$SCRATCH/cpack/ktotam-$VERSION-win64-setup.exe"
ZIP="$SCRATCH/cpack/ktotam-$VERSION-win64-portable.zip"
{ [ -f "$SETUP" ] && [ -f "$ZIP" ]; } || { ls "$SCRATCH/cpack"; fail "no installer or zip from cpack"; }
echo "installer $(stat -c %s "$SETUP") bytes, zip $(stat -c %s "$ZIP") bytes"
grep -aq 'level="asInvoker"' "$SETUP" || fail "the installer's manifest asks for more than the player's rights"

step "the version resources and manifests"
RESOURCES="$(dirname "${BASH_SOURCE[0]}")/resources.py"
/usr/bin/python3 "$RESOURCES" "$VERSION" "$SETUP" "ktotam-$VERSION-win64-setup.exe" --installer ||
    fail "the installer's version resource or manifest"

step "the source zip"
(cd "$BUILD" && cpack --config CPackSourceConfig.cmake -B "$SCRATCH/cpack") >"$SCRATCH/cpack-source.log" 2>&1 ||
    { cat "$SCRATCH/cpack-source.log"; fail "cpack did not make the source zip"; }
SOURCE_ZIP="$SCRATCH/cpack/ktotam-$VERSION-source.zip"
[ -f "$SOURCE_ZIP" ] || { ls "$SCRATCH/cpack"; fail "no source zip from cpack"; }
sources=$(unzip -Z1 "$SOURCE_ZIP")
for f in CMakeLists.txt LICENSE README.md platform/win32/video.cpp po/ru.po packaging/NSIS.template.in; do
    grep -qxF "ktotam-$VERSION-source/$f" <<<"$sources" || fail "the source zip lacks $f"
done
grep -qE '/(build[^/]*|\.git)/' <<<"$sources" && fail "the source zip holds build folders or the repository: $(grep -E '/(build[^/]*|\.git)/' <<<"$sources" | head -3)"
echo "source zip $(stat -c %s "$SOURCE_ZIP") bytes, $(wc -l <<<"$sources") entries"

step "a new Wine prefix"
started=$SECONDS
wineboot -i >"$SCRATCH/wineboot.log" 2>&1 || { cat "$SCRATCH/wineboot.log"; fail "wineboot -i"; }
wineserver -w
echo "made in $((SECONDS - started)) s"
USER_DIR="$WINEPREFIX/drive_c/users/$(id -un)"
[ -d "$USER_DIR" ] || fail "no profile folder $USER_DIR in the prefix"
INSTALLED="$USER_DIR/AppData/Local/Programs/ktotam"
APPDATA_DIR="$USER_DIR/AppData/Roaming/ktotam"
SHORTCUT="$USER_DIR/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Кто там.lnk"
HINTS_SHORTCUT="$(dirname "$SHORTCUT")/Кто там — с подсказками.lnk"
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ktotam'

step "silent install"
wine "$SETUP" /S >"$SCRATCH/setup.log" 2>&1 || { cat "$SCRATCH/setup.log"; fail "the installer failed"; }
wineserver -w
for f in ktotam.exe data/zarn1-h.pic data/zarn1-1.pic LICENSE.txt README.txt Uninstall.exe; do
    [ -f "$INSTALLED/$f" ] || fail "the installer did not put $f in $INSTALLED"
done
cp "$INSTALLED/ktotam.exe" "$SCRATCH/installed-ktotam.exe"
/usr/bin/python3 "$RESOURCES" "$VERSION" "$INSTALLED/ktotam.exe" ktotam.exe ||
    fail "the installed game's version resource or manifest"
for art in zarn1-h.pic zarn1-1.pic; do
    cmp -s "$INSTALLED/data/$art" "$BUILD/data/$art" || fail "the installed $art is not the build's"
    # Art beside the program would make the installed folder a portable game's.
    [ -e "$INSTALLED/$art" ] && fail "$art lies beside the installed ktotam.exe"
done

# The shortcut's target and working folder, from the link file: the target in its LinkInfo,
# the working folder among its counted UTF-16 strings.
le() { od -An -t "u$2" -j "$1" -N "$2" --endian=little "$3" | tr -d ' '; }
read_link() {
    local file=$1 flags at info bit count text
    LINK_TARGET="" LINK_DIR="" LINK_ICON=""
    flags=$(le 20 4 "$file")
    at=76
    ((flags & 1)) && at=$((at + 2 + $(le $at 2 "$file")))
    if ((flags & 2)); then
        info=$at
        LINK_TARGET=$(tail -c +$((info + $(le $((info + 16)) 4 "$file") + 1)) "$file" | tr '\0' '\n' | head -n1)
        at=$((info + $(le "$info" 4 "$file")))
    fi
    ((flags & 128)) || return 0 # strings in the system's code page: not what Wine writes
    for bit in 4 8 16 32 64; do
        ((flags & bit)) || continue
        count=$(le $at 2 "$file")
        text=$(tail -c +$((at + 3)) "$file" | head -c $((count * 2)) | iconv -f UTF-16LE -t UTF-8 | tr -d '\0')
        [ "$bit" -eq 16 ] && LINK_DIR=$text
        [ "$bit" -eq 64 ] && LINK_ICON=$text
        at=$((at + 2 + count * 2))
    done
}
step "the Start menu's shortcut"
[ -f "$SHORTCUT" ] || { ls "$(dirname "$SHORTCUT")"; fail "no shortcut $SHORTCUT"; }
read_link "$SHORTCUT"
echo "target: $LINK_TARGET, working folder: $LINK_DIR, icon: $LINK_ICON"
target=$(winepath -u "$LINK_TARGET" 2>/dev/null)
[ "$(realpath "$target")" = "$(realpath "$INSTALLED/ktotam.exe")" ] ||
    fail "the shortcut's target $LINK_TARGET is not the installed ktotam.exe"
# The game's own icon: the first icon of the program.
[ "$LINK_ICON" = "$LINK_TARGET" ] || fail "the shortcut's icon is '$LINK_ICON', not the program's"
workdir=$(winepath -u "$LINK_DIR" 2>/dev/null)
[ -d "$workdir" ] || fail "the shortcut's working folder '$LINK_DIR' is no folder"
# The second shortcut starts the same program with the helpers.
[ -f "$HINTS_SHORTCUT" ] || fail "no shortcut $HINTS_SHORTCUT"
read_link "$HINTS_SHORTCUT"
[ "$(realpath "$(winepath -u "$LINK_TARGET" 2>/dev/null)")" = "$(realpath "$INSTALLED/ktotam.exe")" ] ||
    fail "the helpers' shortcut's target $LINK_TARGET is not the installed ktotam.exe"
LC_ALL=C grep -aq -- "-.-.h.i.n.t.s" "$HINTS_SHORTCUT" || fail "the helpers' shortcut does not pass --hints"

step "the Apps entry"
wine reg export "$UNINSTALL_KEY" "$SCRATCH/uninstall.reg" >/dev/null 2>&1 || fail "no $UNINSTALL_KEY"
iconv -f UTF-16 -t UTF-8 "$SCRATCH/uninstall.reg" | tr -d '\r' >"$SCRATCH/uninstall.txt"
cat "$SCRATCH/uninstall.txt"
install_win=$(winepath -w "$INSTALLED" 2>/dev/null | sed 's/\\/\\\\/g')
for line in '"DisplayName"="«Кто там?»"' "\"DisplayVersion\"=\"$VERSION\"" \
    "\"UninstallString\"=\"\\\"$install_win\\\\Uninstall.exe\\\"\"" \
    "\"DisplayIcon\"=\"$install_win\\\\ktotam.exe,0\""; do
    grep -qxF "$line" "$SCRATCH/uninstall.txt" || fail "the Apps entry lacks $line"
done
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ktotam' >/dev/null 2>&1 &&
    fail "the installer wrote an Apps entry for all users (HKLM)"

step "the installed game"
version=$(cd "$workdir" && wine "$target" --version 2>&1 | tr -d '\r')
[ "$version" = "ktotam $VERSION" ] || fail "--version of the installed game: '$version'"
x_start
find "$INSTALLED" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort >"$SCRATCH/installed.before"
(cd "$SCRATCH" && wine start /unix "$SHORTCUT") >"$SCRATCH/start.log" 2>&1 ||
    { cat "$SCRATCH/start.log"; fail "the shortcut did not start"; }
for _ in $(seq 300); do
    WINDOW=$(xdotool search --onlyvisible --name "Кто там" 2>/dev/null | head -n1)
    [ -n "$WINDOW" ] && break
    sleep 0.1
done
[ -n "$WINDOW" ] || fail "the game started from its shortcut showed no window in 30 s"
title=$(xprop -id "$WINDOW" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[[ "$title" == "Кто там?"* ]] || fail "the window's title is '$title'"
# The title page in many colours, once it stands (a window that failed to draw is one colour).
colours=0
for _ in $(seq 100); do
    colours=$(import -window "$WINDOW" png:- 2>/dev/null | convert png:- -format %k info: 2>/dev/null)
    [ "${colours:-0}" -ge 32 ] && break
    sleep 0.1
done
[ "${colours:-0}" -ge 32 ] || fail "the window shows ${colours:-no} colours, not the title page"
echo "window '$title', $colours colours"
[ -n "${SHOTS:-}" ] && import -window "$WINDOW" "$SHOTS/installed-title.png"
wineserver -k
wineserver -w
WINDOW=""
find "$INSTALLED" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | diff "$SCRATCH/installed.before" - ||
    fail "the game wrote into its installed folder"

step "installed again elsewhere: one copy"
# NSIS takes /D= unquoted, as the last argument: a folder without spaces.
OTHER="$WINEPREFIX/drive_c/Игры/Кто-там"
wine "$SETUP" /S "/D=$(winepath -w "$OTHER" 2>/dev/null)" >"$SCRATCH/setup2.log" 2>&1 ||
    { cat "$SCRATCH/setup2.log"; fail "the second installation failed"; }
wineserver -w
[ -f "$OTHER/ktotam.exe" ] || fail "the second installation put no ktotam.exe in $OTHER"
[ -e "$INSTALLED" ] && { ls -lR "$INSTALLED"; fail "the first installation is still there beside the second"; }
copies=$(find "$WINEPREFIX/drive_c" -iname ktotam.exe | wc -l)
[ "$copies" -eq 1 ] || fail "$copies copies of ktotam.exe: $(find "$WINEPREFIX/drive_c" -iname ktotam.exe)"
wine reg export "$UNINSTALL_KEY" "$SCRATCH/uninstall2.reg" >/dev/null 2>&1 || fail "no $UNINSTALL_KEY after the second installation"
iconv -f UTF-16 -t UTF-8 "$SCRATCH/uninstall2.reg" | tr -d '\r' >"$SCRATCH/uninstall2.txt"
grep -qxF '"InstallLocation"="C:\\Игры\\Кто-там"' "$SCRATCH/uninstall2.txt" ||
    fail "the Apps entry does not lead to the second installation: $(grep InstallLocation "$SCRATCH/uninstall2.txt")"
[ -f "$SHORTCUT" ] || fail "no shortcut after the second installation"
INSTALLED=$OTHER

step "silent uninstall, records kept"
mkdir -p "$APPDATA_DIR"
# A record table and a journal line of the player's own: whatever they hold, they stay as they are.
head -c 800 /dev/urandom >"$APPDATA_DIR/ZARN1-R.REC"
echo '{"version":1,"mode":1,"score":40}' >"$APPDATA_DIR/ktotam-journal.jsonl"
cp "$APPDATA_DIR/ZARN1-R.REC" "$APPDATA_DIR/ktotam-journal.jsonl" "$SCRATCH/"
wine "$INSTALLED/Uninstall.exe" /S >"$SCRATCH/uninstall.log" 2>&1 ||
    { cat "$SCRATCH/uninstall.log"; fail "the uninstaller failed"; }
# The uninstaller hands over to its copy in %TEMP% and returns: the prefix's server waits for
# every program in it to end.
wineserver -w
[ -e "$INSTALLED" ] && { ls -lR "$INSTALLED"; fail "the installed folder is still there"; }
[ -e "$SHORTCUT" ] && fail "the shortcut is still there"
[ -e "$HINTS_SHORTCUT" ] && fail "the helpers' shortcut is still there"
wine reg query "$UNINSTALL_KEY" >/dev/null 2>&1 && fail "the Apps entry is still there"
left=$(find "$WINEPREFIX/drive_c" -iname '*ktotam*' -not -path "$APPDATA_DIR" -not -path "$APPDATA_DIR/*")
[ -z "$left" ] || fail "left of the program: $left"
left=$(find "$WINEPREFIX/drive_c" -name 'Кто там*')
[ -z "$left" ] || fail "left of the program: $left"
left=$(grep -il ktotam "$WINEPREFIX"/*.reg)
[ -z "$left" ] || fail "the registry still names ktotam: $(grep -i ktotam "$WINEPREFIX"/*.reg)"
for f in ZARN1-R.REC ktotam-journal.jsonl; do
    cmp -s "$APPDATA_DIR/$f" "$SCRATCH/$f" || fail "the uninstaller changed or took $f"
done

step "the portable zip"
mkdir "$SCRATCH/zip"
(cd "$SCRATCH/zip" && cmake -E tar xf "$ZIP") || fail "the zip does not unpack"
PORTABLE="$SCRATCH/zip/ktotam-$VERSION-win64-portable"
listed=$(cd "$SCRATCH/zip" && find . -mindepth 1 | sort | tr '\n' ' ')
expected="./ktotam-$VERSION-win64-portable ./ktotam-$VERSION-win64-portable/LICENSE.txt ./ktotam-$VERSION-win64-portable/README.txt ./ktotam-$VERSION-win64-portable/ktotam.exe ./ktotam-$VERSION-win64-portable/zarn1-1.pic ./ktotam-$VERSION-win64-portable/zarn1-h.pic "
[ "$listed" = "$expected" ] || fail "the zip holds: $listed"
cmp -s "$PORTABLE/ktotam.exe" "$SCRATCH/installed-ktotam.exe" || fail "the zip's ktotam.exe is not the installer's"
for art in zarn1-h.pic zarn1-1.pic; do
    cmp -s "$PORTABLE/$art" "$BUILD/data/$art" || fail "the zip's $art is not the build's"
done
for text in LICENSE.txt README.txt; do
    [ "$(head -c 3 "$PORTABLE/$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$text has no UTF-8 byte order mark"
    lf=$(tr -cd '\n' <"$PORTABLE/$text" | wc -c)
    crlf=$(grep -c $'\r$' "$PORTABLE/$text")
    { [ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ]; } || fail "$text has lines without CRLF ($crlf of $lf)"
done
grep -q "GNU GENERAL PUBLIC LICENSE" "$PORTABLE/LICENSE.txt" || fail "LICENSE.txt lacks the GPL's text"
version=$(cd "$PORTABLE" && wine ./ktotam.exe --version 2>&1 | tr -d '\r')
[ "$version" = "ktotam $VERSION" ] || fail "--version of the portable game: '$version'"
echo "PASS"
