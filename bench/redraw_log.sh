# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the window benchmarks: what they read from the program's redraw log
# (KTOTAM_PRESENT_LOG).

# Waits until the program has not redrawn for $2 seconds (its log $1 stands still), at most $3.
quiet() {
    local log=$1 still=$2 deadline=$((SECONDS + $3)) before now
    before=$(wc -l <"$log")
    while [ $SECONDS -lt $deadline ]; do
        sleep "$still"
        now=$(wc -l <"$log")
        [ "$now" = "$before" ] && return 0
        before=$now
    done
    return 1
}
