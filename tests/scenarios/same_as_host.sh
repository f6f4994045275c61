#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A cross-built ktotam-replay plays whole scripted games exactly as the build machine's own:
# each script is played by both, each with its own build's art files, and the art files, every
# snapshot, the record file and the status line must be the same byte for byte. The cross-built
# program runs under the emulator in KTOTAM_EMULATOR.
#
#   same_as_host.sh HOST_REPLAY HOST_DATA CROSS_REPLAY CROSS_DATA SCRIPT...
set -u
HOST_REPLAY=${1:?usage: same_as_host.sh HOST_REPLAY HOST_DATA CROSS_REPLAY CROSS_DATA SCRIPT...}
HOST_DATA=${2:?} CROSS_REPLAY=${3:?} CROSS_DATA=${4:?}
shift 4
read -ra EMULATOR <<<"${KTOTAM_EMULATOR:-}"
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for art in zarn1-h.pic zarn1-1.pic; do
    cmp -s "$HOST_DATA/$art" "$CROSS_DATA/$art" || fail "$art differs from the host build's"
done

# Plays SCRIPT with the art of DATA in a folder of its own: NAME/ holds the art, the record
# file and out.txt; NAME/snaps the snapshots.
play() {
    local name=$1 data=$2 script=$3
    shift 3
    mkdir -p "$SCRATCH/$name/snaps"
    cp "$data/zarn1-h.pic" "$data/zarn1-1.pic" "$SCRATCH/$name"
    "$@" --dir "$SCRATCH/$name" --snap-dir "$SCRATCH/$name/snaps" "$script" \
        >"$SCRATCH/$name/out.txt" 2>&1
    echo $? >"$SCRATCH/$name/status"
}

for script in "$@"; do
    label=$(basename "$script")
    rm -rf "$SCRATCH/host" "$SCRATCH/cross"
    play host "$HOST_DATA" "$script" "$HOST_REPLAY"
    play cross "$CROSS_DATA" "$script" "${EMULATOR[@]}" "$CROSS_REPLAY"
    host_line=$(tail -n1 "$SCRATCH/host/out.txt")
    cross_line=$(tail -n1 "$SCRATCH/cross/out.txt")
    [ "$(cat "$SCRATCH/host/status")" -eq 0 ] || fail "$label: the host build's run: $host_line"
    [ "$cross_line" = "$host_line" ] || fail "$label: '$cross_line', the host build '$host_line'"
    # A script that leaves no record file or no snapshot shows nothing here: say so.
    if [ -f "$SCRATCH/host/ZARN1-R.REC" ]; then
        cmp -s "$SCRATCH/host/ZARN1-R.REC" "$SCRATCH/cross/ZARN1-R.REC" ||
            fail "$label: the record file differs"
    else
        fail "$label: the host build's run left no record file"
    fi
    host_snaps=$(cd "$SCRATCH/host/snaps" && ls)
    [ "$(cd "$SCRATCH/cross/snaps" && ls)" = "$host_snaps" ] ||
        fail "$label: other snapshots than the host build's"
    differ=0
    for snap in $host_snaps; do
        cmp -s "$SCRATCH/host/snaps/$snap" "$SCRATCH/cross/snaps/$snap" || {
            fail "$label: $snap differs"
            differ=$((differ + 1))
        }
    done
    count=$(wc -w <<<"$host_snaps")
    echo "$label: $host_line; record file $(stat -c %s "$SCRATCH/host/ZARN1-R.REC" 2>/dev/null) bytes" \
        "and $count snapshots, $differ of them different"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: the same games as the host build's, byte for byte"
