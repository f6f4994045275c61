#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Frames on time and the cost of waiting, in the real window under Xvfb, on a quiet machine and
# on a loaded one: for each program given, in interleaved rounds, the first title page waiting
# for a key and then a game of symbols with visitors walking, measured from outside.
#
#   bench/frame_timing.sh [KTOTAM...]      (default: build/ktotam)
#
#   ROUNDS=1     rounds; each runs every program once quiet and once loaded
#   WAIT=10      seconds of the waiting title page that are measured
#   GAME=120     seconds of the game that are measured
#   LOAD=15      busy loops that load the machine (at the program's own nice), one per core
#   STATES="quiet loaded"   which of the two to measure
#   APART=1      the busy loops in a session of their own, as a build started in another
#                terminal runs; APART=0: in the program's session. (Linux shares the processor
#                between sessions first: in the program's own, the loops take its share.)
#
# Per run it prints one line: the program, quiet or loaded, and
#   wait_cpu      ktotam + Xvfb on the title page, percent of one core (ktotam's own share
#                 apart), from /proc/PID/task/*/schedstat
#   wait_wakeups  ktotam's context switches a second there (every thread, voluntary and not)
#   game_cpu, game_wakeups   the same over the game
#   game_queued   the mean time a turn of ktotam's threads waited for the processor once
#                 runnable, over the game, and Xvfb's beside it, from the same schedstat files:
#                 what the other work on the machine holds the frames up by
#   late frames   bench/late_frames.sh over the game: frames, share later than 2 ms, median
#                 and worst lateness
# A report to read, not a test. Status 0, or 77 when Xvfb, xdotool or a program is missing.
set -u

HERE=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
ROUNDS=${ROUNDS:-1}
WAIT=${WAIT:-10}
GAME=${GAME:-120}
LOAD=${LOAD:-15}
APART=${APART:-1}
STATES=${STATES:-quiet loaded}
PROGRAMS=("$@")
[ ${#PROGRAMS[@]} -gt 0 ] || PROGRAMS=(build/ktotam)
DATA=$HERE/../build/data

for tool in Xvfb xdotool awk; do
    command -v "$tool" >/dev/null 2>&1 || { echo "frame_timing: SKIP: $tool is not installed"; exit 77; }
done
for i in "${!PROGRAMS[@]}"; do
    p=${PROGRAMS[i]}
    [ -x "$p" ] || { echo "frame_timing: SKIP: $p is not built"; exit 77; }
    # Each run starts in a scratch folder of its own.
    PROGRAMS[i]=$(realpath "$p")
done
[ -r "$DATA/zarn1-h.pic" ] || { echo "frame_timing: SKIP: no art files in $DATA"; exit 77; }

# shellcheck source=tests/window/x_session.sh
source "$HERE/../tests/window/x_session.sh"
# shellcheck source=bench/redraw_log.sh
source "$HERE/redraw_log.sh"
fail() {
    echo "frame_timing: SKIP: $*"
    exit 77
}
LOADERS=()
# The busy loops, each a process group of its own or all in one, which ends them all.
load() {
    local i
    if [ "$APART" = 1 ]; then
        # shellcheck disable=SC2016 # the inner shell expands its own $i and $1
        setsid sh -c 'i=0; while [ $i -lt "$1" ]; do sh -c "while :; do :; done" & i=$((i + 1)); done; wait' sh "$LOAD" &
        LOADERS+=(-$!)
    else
        for i in $(seq "$LOAD"); do
            sh -c 'while :; do :; done' &
            LOADERS+=($!)
        done
    fi
}
unload() {
    local p
    for p in "${LOADERS[@]}"; do kill -- "$p" 2>/dev/null; done
    LOADERS=()
}
trap 'unload; x_cleanup' EXIT
x_start

# Processor time (ns) of every thread of process $1.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s}'; }
# Time (ns) the threads of process $1 have waited to run, once woken or preempted, and their
# turns on the processor: "WAITED TURNS".
queued() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{w += $2; n += $3} END {printf "%.0f %.0f\n", w, n}'; }
# Context switches of every thread of process $1.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {printf "%.0f\n", s}'
}
now_us() { echo "${EPOCHREALTIME/./}"; }

# Measures $3 seconds of program $1 (with Xvfb): prints "CPU_PCT OWN_PCT SWITCHES_PER_S
# QUEUED_US XQUEUED_US", the last two the mean wait for the processor a turn (ktotam, Xvfb).
span() {
    local pid=$1 span=$2 c0 x0 s0 t0 q0 y0 c1 x1 s1 t1 q1 y1
    c0=$(cpu_ns "$pid") x0=$(cpu_ns "$XVFB_PID") s0=$(switches "$pid") t0=$(now_us)
    q0=$(queued "$pid") y0=$(queued "$XVFB_PID")
    sleep "$span"
    c1=$(cpu_ns "$pid") x1=$(cpu_ns "$XVFB_PID") s1=$(switches "$pid") t1=$(now_us)
    q1=$(queued "$pid") y1=$(queued "$XVFB_PID")
    awk -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v s="$((s1 - s0))" -v t="$((t1 - t0))" \
        -v q="$q0 $q1" -v y="$y0 $y1" '
        function per_turn(pair,   a) { split(pair, a, " "); return a[4] > a[2] ? (a[3] - a[1]) / (a[4] - a[2]) / 1000 : 0 }
        BEGIN {printf "%.3f %.3f %.1f %.1f %.1f", (c + x) / t / 10, c / t / 10, s / (t / 1e6), per_turn(q), per_turn(y)}'
}

run() {
    local program=$1 state=$2 dir
    dir=$(mktemp -d "$SCRATCH/run.XXXXXX")
    kill -0 "$XVFB_PID" 2>/dev/null || { echo "(Xvfb ended; started anew)"; x_start; }
    cp "$DATA"/zarn1-*.pic "$dir/"
    [ "$state" = loaded ] && load
    (cd "$dir" && KTOTAM_PRESENT_LOG="$dir/presents" exec "$program" >"$dir/out" 2>&1) &
    PID=$!
    x_wait_window 20 ktotam "$dir/out"
    xdotool windowfocus "$WINDOW" 2>/dev/null
    quiet "$dir/presents" 1 30
    local wait
    wait=$(span "$PID" "$WAIT")
    for _ in 1 2 3; do
        xdotool key Return
        sleep 0.3
        quiet "$dir/presents" 0.7 15
    done
    xdotool key 3
    sleep 4
    local a b game
    a=$(now_us)
    game=$(span "$PID" "$GAME")
    b=$(now_us)
    x_stop
    unload
    local late
    late=$("$HERE/late_frames.sh" --from "$a" --to "$b" "$dir/presents" |
        awk '{v[$1] = $2} END {printf "%d frames, %.2f%% late, median %.3f ms, p99 %.3f ms, max %.3f ms", v["frames"], v["late_pct"], v["median_ms"], v["p99_ms"], v["max_ms"]}')
    read -r wc wo ws _ _ <<<"$wait"
    read -r gc go gs gq gx <<<"$game"
    printf '%s %s (load %s): wait_cpu %s%% (own %s%%) wait_wakeups %s/s; game_cpu %s%% (own %s%%) game_wakeups %s/s game_queued %s us (Xvfb %s us); %s\n' \
        "$program" "$state" "$(cut -d' ' -f1 /proc/loadavg)" "$wc" "$wo" "$ws" "$gc" "$go" "$gs" "$gq" "$gx" "$late"
}

echo "frame_timing: $ROUNDS rounds, ${WAIT}s waiting, ${GAME}s of a game, loaded: $LOAD busy loops (apart: $APART); load average $(cut -d' ' -f1-3 /proc/loadavg)"
for _ in $(seq "$ROUNDS"); do
    for state in $STATES; do
        for p in "${PROGRAMS[@]}"; do run "$p" "$state"; done
    done
done
exit 0
