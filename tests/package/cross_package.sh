#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package of a cross-built tree, which this machine cannot install: cpack makes
# ktotam_VERSION_ARCH.deb, its control file names the architecture and the libraries
# dpkg-shlibdeps found for it (the C library and SDL among them), the program in it is built for
# that processor, and lintian finds no error. Prints dpkg-deb --info and lintian's words.
#
#   cross_package.sh BUILD_DIR ARCH ELF_MACHINE
set -u
BUILD=$(realpath "${1:?usage: cross_package.sh BUILD_DIR ARCH ELF_MACHINE}")
ARCH=${2:?usage: cross_package.sh BUILD_DIR ARCH ELF_MACHINE}
MACHINE=${3:?usage: cross_package.sh BUILD_DIR ARCH ELF_MACHINE}
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

(cd "$BUILD" && cpack -G DEB -B "$SCRATCH/cpack") >"$SCRATCH/cpack.log" 2>&1 ||
    { cat "$SCRATCH/cpack.log"; echo "FAIL: cpack did not make the package"; exit 1; }
DEB=$(find "$SCRATCH/cpack" -maxdepth 1 -name "ktotam_*_$ARCH.deb" -print -quit)
[ -n "$DEB" ] || { ls "$SCRATCH/cpack"; echo "FAIL: no ktotam_*_$ARCH.deb from cpack"; exit 1; }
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

if command -v lintian >/dev/null 2>&1; then
    echo "--- lintian --pedantic"
    lintian --fail-on error --pedantic "$DEB" 2>&1 | grep -v "running with root privileges" | tee "$SCRATCH/lintian.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: $(basename "$DEB")"
