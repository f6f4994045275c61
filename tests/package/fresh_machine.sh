#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's two commands on a fresh machine: an empty Debian 12 system made by mmdebstrap
# (apt and the essential packages, nothing more), a copy of this tree in it, then, in a chroot,
# `scripts/install-deps` (the light install, without --all) and
# `cmake --preset default && cmake --build --preset default && ctest --preset default`. Both
# must pass with only what install-deps installed; the only tests allowed to be skipped are the
# browser tests, whose Chromium and npm packages only --all brings. Prints what install-deps
# installed (how many packages, their installed size) and each step's time.
#
#   fresh_machine.sh [JOBS]
#
# JOBS (default: every core) is the build's and ctest's parallel level. Needs root, mmdebstrap
# and the package archive; exits 77 (skipped) without them. The system lives in a temporary
# folder, mounted only inside a mount namespace of its own, and is removed at the end.
set -u
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
JOBS=${1:-$(nproc)}
# The tests that may be skipped on the light install: the browser test, whose Chromium and npm
# packages only --all brings.
EXPECTED_SKIPS="journal_report_browser"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: a chroot needs root"; exit 77; }
command -v mmdebstrap >/dev/null 2>&1 || { echo "SKIP: mmdebstrap is not installed"; exit 77; }
WORK=$(mktemp -d)
ROOT="$WORK/root"
# Nothing is mounted outside the namespace, and rm stays on the system's own file system.
trap 'rm -rf --one-file-system "$WORK"' EXIT
# Stopped (CI ending early), it still removes the system.
trap 'exit 143' TERM INT
fail() {
    echo "FAIL: $*"
    exit 1
}
took() { echo "== fresh machine: $1 in $(($(date +%s) - $2)) s"; }

start=$(date +%s)
mmdebstrap --quiet --variant=apt bookworm "$ROOT" >"$WORK/mmdebstrap.log" 2>&1 ||
    { cat "$WORK/mmdebstrap.log"; fail "mmdebstrap"; }
# This machine's way to the archive, and its name servers.
cp /etc/apt/apt.conf.d/99* "$ROOT/etc/apt/apt.conf.d/" 2>/dev/null
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
took "an empty Debian 12 system ($(dpkg-query --admindir="$ROOT/var/lib/dpkg" -W | wc -l) packages)" "$start"
TREE=$("$SOURCE/scripts/debian-source" "$ROOT/home") || fail "the copy of the tree"
TREE=${TREE#"$ROOT"}

# Runs a command in the system as a new user's shell would (root, no inherited environment).
cat >"$WORK/in-root.sh" <<'SCRIPT'
set -e
ROOT=$1
shift
mount --make-rprivate /
# Where the system runs offline (a network namespace of its own), its loopback is up.
ip link set lo up 2>/dev/null || true
# The system's root a mount point of its own, as a machine's is (the tests make mounts private).
mount --bind "$ROOT" "$ROOT"
for fs in proc sys dev dev/pts; do mount --bind "/$fs" "$ROOT/$fs"; done
exec chroot "$ROOT" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb "$@"
SCRIPT
in_root() { unshare --mount --fork sh "$WORK/in-root.sh" "$ROOT" "$@"; }
# The same, offline: the tests need no network, and a network namespace of their own keeps
# their X servers' abstract sockets (named by display number, shared by every mount namespace
# of one network namespace) apart from those of the tests running outside the system, which
# would otherwise take each other's clients.
in_root_offline() { unshare --mount --net --fork sh "$WORK/in-root.sh" "$ROOT" "$@"; }

installed() { dpkg-query --admindir="$ROOT/var/lib/dpkg" -W -f='${Package}:${Architecture} ${Installed-Size}\n' | sort; }
installed >"$WORK/before"
start=$(date +%s)
in_root sh -c "cd $TREE && scripts/install-deps" >"$WORK/install-deps.log" 2>&1 ||
    { tail -n 40 "$WORK/install-deps.log"; fail "scripts/install-deps"; }
installed >"$WORK/after"
count=$(comm -13 "$WORK/before" "$WORK/after" | wc -l)
size=$(comm -13 "$WORK/before" "$WORK/after" | awk '{kb += $2} END {printf "%.0f", kb / 1024}')
took "scripts/install-deps installed $count packages, $size MB" "$start"

start=$(date +%s)
in_root_offline sh -c "cd $TREE && export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS CTEST_PARALLEL_LEVEL=$JOBS &&
    cmake --preset default && cmake --build --preset default && ctest --preset default" \
    >"$WORK/test.log" 2>&1
status=$?
grep -E "tests passed|Total Test time|\(Skipped\)|\(Failed\)|\(Timeout\)" "$WORK/test.log"
took "configure, build and ctest --preset default (status $status, -j$JOBS)" "$start"
[ "$status" -eq 0 ] || { tail -n 80 "$WORK/test.log"; fail "the README's test command"; }
grep -q "tests passed" "$WORK/test.log" || fail "ctest ran no tests"
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped)$/\1/p' "$WORK/test.log" | sort | paste -sd ' ')
for name in $skipped; do
    [[ " $EXPECTED_SKIPS " == *" $name "* ]] || fail "$name was skipped on the light install: $(grep -A3 "$name" "$WORK/test.log" | grep SKIP | head -n1)"
done
echo "PASS: a fresh Debian 12 system builds and passes the README's tests with scripts/install-deps (skipped, as listed: ${skipped:-none})"
