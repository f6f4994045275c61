#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# How late the game's frames reached the window: reads the program's log of its redraws
# (KTOTAM_PRESENT_LOG) and takes every redraw made while the game paced a frame by its clock
# (call c), against the start of the tick of the game's clock it was paced to (18.2 ticks a
# second, as sys_ticks counts them from the program's own clock).
#
#   bench/late_frames.sh [--from WALL_US] [--to WALL_US] [--over MS] LOG
#
#   --from, --to   only the redraws that began within these wall-clock times (microseconds
#                  since 1970, the log's first column, as bash's EPOCHREALTIME)
#   --over MS      what counts as late (default 2)
#
# Prints "key value" lines:
#   frames N            redraws taken
#   late N              of them later than MS
#   late_pct P          the share of late ones, in percent
#   median_ms, p99_ms, p999_ms, max_ms
#                       the lateness at the median, the 99th and the 99.9th percentile, and
#                       the worst
# Status 0, 2 for a bad command line or a log that cannot be read.
set -eu

from=0 to=99999999999999999 over=2
while [ $# -gt 1 ]; do
    case $1 in
    --from) from=$2 ;;
    --to) to=$2 ;;
    --over) over=$2 ;;
    *) break ;;
    esac
    shift 2
done
{ [ $# -eq 1 ] && [ -r "$1" ]; } || {
    echo "usage: late_frames.sh [--from WALL_US] [--to WALL_US] [--over MS] LOG" >&2
    exit 2
}

# A tick begins at the first whole millisecond whose tick number is the tick's own.
awk -v from="$from" -v to="$to" '
    NF >= 3 && $3 == "c" && $1 >= from && $1 <= to {
        ms = int($2 / 1000); tick = int(ms * 182 / 10000)
        boundary = int((tick * 10000 + 181) / 182)
        printf "%.3f\n", $2 / 1000 - boundary
    }' "$1" | sort -g | awk -v over="$over" '
    { v[++n] = $1; if ($1 > over) late++ }
    function at(q,   i) { i = int(q * n + 0.999999); if (i < 1) i = 1; if (i > n) i = n; return v[i] }
    END {
        printf "frames %d\nlate %d\nlate_pct %.3f\n", n, late, (n ? 100 * late / n : 0)
        if (n) printf "median_ms %.3f\np99_ms %.3f\np999_ms %.3f\nmax_ms %.3f\n", at(0.5), at(0.99), at(0.999), v[n]
    }'
