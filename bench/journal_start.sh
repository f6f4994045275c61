#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the practice journal costs a start and --stats: the time from exec to the mapped first
# window (under Xvfb, by window-probe) with no journal, with one of 10,000 games and with one of
# about 1 GB, with and without --practice; and the time and peak resident memory of --stats on
# each (/usr/bin/time). The rounds are interleaved and each figure is the median over them.
#
#   bench/journal_start.sh [BUILD_DIR]      (default: build)
#
#   RUNS=5         rounds
#   BIG_MB=1000    the size of the large journal, in megabytes
#   BASELINE=PATH  also measure another ktotam (an older build, say) in every round, so a
#                  change is seen against its start in one run
#
# A report to read, not a test: it never fails on its figures. Status 0, or 77 when Xvfb,
# /usr/bin/time or the programs are missing. The journals are made in a scratch folder and
# removed at the end.
set -u

HERE=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
BUILD=$(realpath "${1:-build}")
RUNS=${RUNS:-5}
BIG_MB=${BIG_MB:-1000}
BASELINE=${BASELINE:-}
KTOTAM=$BUILD/ktotam
PROBE=$BUILD/bench/window-probe
MAKER=$BUILD/bench/journal_bench

for tool in Xvfb /usr/bin/time awk; do
    command -v "$tool" >/dev/null 2>&1 || { echo "journal_start: SKIP: $tool is not installed"; exit 77; }
done
for f in "$KTOTAM" "$PROBE" "$MAKER" ${BASELINE:+"$BASELINE"}; do
    [ -x "$f" ] || { echo "journal_start: SKIP: $f is not built"; exit 77; }
done

# shellcheck source=tests/window/x_session.sh
source "$HERE/../tests/window/x_session.sh"
x_start || { echo "journal_start: SKIP: no X server"; exit 77; }

RESULTS=$SCRATCH/results # lines: PROGRAM JOURNAL FIGURE VALUE
: >"$RESULTS"

# Each journal as a player's data folder holds it: DIR/ktotam/ktotam-journal.jsonl.
make_home() { # NAME MB (0: none)
    mkdir -p "$SCRATCH/$1/ktotam"
    [ "$2" = 0 ] || "$MAKER" --write "$SCRATCH/$1/ktotam/ktotam-journal.jsonl" "$2"
}
echo "journal_start: making the journals (10,000 games, ${BIG_MB} MB)"
make_home none 0
make_home games10k 18
make_home big "$BIG_MB"
for home in games10k big; do
    echo "  $home: $(stat -c %s "$SCRATCH/$home/ktotam/ktotam-journal.jsonl") bytes"
done

probe_value() {
    local file=$1 key=$2 limit=${3:-60} line
    local deadline=$((SECONDS + limit))
    while [ $SECONDS -le $deadline ]; do
        line=$(grep -m1 "^$key " "$file" 2>/dev/null) && { echo "${line#* }"; return 0; }
        sleep 0.01
    done
    return 1
}

# One start: NAME PROGRAM HOME [ARGS]: the window's map time; the program is then ended. Its
# journal is a copy of the home's (a start may fold it), made afresh for every start.
start_once() {
    local name=$1 program=$2 home=$3
    shift 3
    local run=$SCRATCH/run
    rm -rf "$run"
    mkdir -p "$run"
    cp -r "$SCRATCH/$home/ktotam" "$run/"
    local probe=$run/probe
    (cd "$run" && export XDG_DATA_HOME="$run" && exec "$PROBE" "$probe" "$program" "$@") &
    local prober=$! pid mapped
    pid=$(probe_value "$probe" pid) || { kill "$prober"; wait "$prober"; return; }
    if mapped=$(probe_value "$probe" mapped_ms 120); then
        echo "$name $home mapped_ms${1:+_practice} $mapped" >>"$RESULTS"
    fi
    kill "$pid" 2>/dev/null
    probe_value "$probe" status 30 >/dev/null
    wait "$prober" 2>/dev/null
}

# --stats: NAME PROGRAM HOME: its wall time and peak resident memory.
stats_once() {
    local name=$1 program=$2 home=$3 out=$SCRATCH/time
    (cd "$SCRATCH" && XDG_DATA_HOME="$SCRATCH/$home" /usr/bin/time -v "$program" --stats \
        >/dev/null 2>"$out")
    awk -v n="$name" -v h="$home" '
        /Maximum resident set size/ {printf "%s %s stats_peak_mib %.1f\n", n, h, $NF / 1024}
        /Elapsed \(wall clock\)/ { split($NF, t, ":"); s = t[length(t)] + 60 * t[length(t) - 1]
                                   printf "%s %s stats_s %.3f\n", n, h, s }' "$out" >>"$RESULTS"
}

for round in $(seq "$RUNS"); do
    echo "  round $round"
    for home in none games10k big; do
        for args in "" "--practice"; do
            [ -n "$BASELINE" ] && start_once baseline "$BASELINE" "$home" $args
            start_once ktotam "$KTOTAM" "$home" $args
        done
        [ -n "$BASELINE" ] && stats_once baseline "$BASELINE" "$home"
        stats_once ktotam "$KTOTAM" "$home"
    done
done

echo
awk '
    { key = $1 " " $2 " " $3; v[key, ++n[key]] = $4; if (!(key in seen)) { seen[key] = 1; order[++keys] = key } }
    function median(key,   i, j, m, t, a) {
        m = n[key]; for (i = 1; i <= m; i++) a[i] = v[key, i]
        for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
        lo = a[1]; hi = a[m]
        return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    END {
        printf "%-9s %-9s %-20s %s\n", "program", "journal", "figure", "median [lowest..highest]"
        for (k = 1; k <= keys; k++) {
            split(order[k], part, " "); m = median(order[k])
            printf "%-9s %-9s %-20s %g [%g..%g]\n", part[1], part[2], part[3], m, lo, hi
            med[order[k]] = m
        }
        # Against the start with no journal, in the same rounds.
        print ""
        for (k = 1; k <= keys; k++) {
            split(order[k], part, " ")
            if (part[3] !~ /^mapped/ || part[2] == "none") continue
            base = part[1] " none " part[3]
            if ((base in med) && med[base] > 0)
                printf "%-9s %-9s %-20s %.2fx the start with none\n", part[1], part[2], part[3], med[order[k]] / med[base]
        }
    }' "$RESULTS"
exit 0
