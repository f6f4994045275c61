#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package cross-built for another processor from the same debian/, as Debian
# cross-builds: dpkg-buildpackage -a ARCH with the cross and nocheck profiles (the asset tool
# the build runs goes through qemu's user-mode emulator). Its control file names the
# architecture and the libraries dpkg-shlibdeps found for it (the C library and SDL among them),
# the program in it is built for that processor, and lintian on the .changes finds no error or
# warning. Prints the build's summary, dpkg-deb --info and lintian's words.
#
#   cross_package.sh ARCH ELF_MACHINE
set -u
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ARCH=${1:?usage: cross_package.sh ARCH ELF_MACHINE}
MACHINE=${2:?usage: cross_package.sh ARCH ELF_MACHINE}
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

start=$(date +%s)
TREE=$("$SOURCE/scripts/debian-source" "$SCRATCH") || { echo "FAIL: scripts/debian-source"; exit 1; }
(cd "$TREE" && dpkg-buildpackage -a "$ARCH" -Pcross,nocheck -us -uc) >"$SCRATCH/build.log" 2>&1 ||
    { tail -n 60 "$SCRATCH/build.log"; echo "FAIL: dpkg-buildpackage -a $ARCH"; exit 1; }
grep -E "^dpkg-buildpackage: info|building package" "$SCRATCH/build.log"
echo "built in $(($(date +%s) - start)) s"
DEB="$SCRATCH/ktotam_1.0-1_$ARCH.deb"
[ -f "$DEB" ] || { ls "$SCRATCH"; echo "FAIL: no ktotam_1.0-1_$ARCH.deb"; exit 1; }
[ -f "$SCRATCH/ktotam-dbgsym_1.0-1_$ARCH.deb" ] || fail "no ktotam-dbgsym_1.0-1_$ARCH.deb"
dpkg-deb --info "$DEB"

[ "$(dpkg-deb -f "$DEB" Architecture)" = "$ARCH" ] || fail "Architecture: $(dpkg-deb -f "$DEB" Architecture)"
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libc6 libsdl2-2.0-0 libstdc++6; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends does not name $lib: $depends"
done
# The computed dependencies are the target's packages, never the build machine's by name.
grep -q ":" <<<"$depends" && fail "Depends names an architecture-qualified package: $depends"

dpkg-deb -x "$DEB" "$SCRATCH/root"
machine=$(LC_ALL=C readelf -h "$SCRATCH/root/usr/games/ktotam" 2>/dev/null | sed -n 's/^ *Machine: *//p')
[ "$machine" = "$MACHINE" ] || fail "the packaged program is for '$machine', not '$MACHINE'"

echo "--- lintian --pedantic --display-info"
lintian --pedantic --display-info --fail-on error,warning "$SCRATCH/ktotam_1.0-1_$ARCH.changes" 2>&1 |
    grep -v "running with root privileges"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors or warnings"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: $(basename "$DEB")"
