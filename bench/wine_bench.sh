#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Processor use of the waiting first title page, shown and then minimised: the Windows program
# under Wine beside the Linux program, in one run on one Xvfb with openbox (which minimises the
# windows), rounds interleaved (Linux, then Wine, each alone on the display). Counted for each: the program's threads and Xvfb's; under Wine also wineserver and
# the prefix's other processes (its services), which a Windows system would run in its kernel or
# not at all. Wine is not Windows: the figures say what Wine on this machine costs, indicatively.
#
#   bench/wine_bench.sh [BUILD_DIR] [WINDOWS_BUILD_DIR]     (default: build build-windows)
#
#   RUNS=3     rounds
#   SPAN=10    seconds measured in each
#   KTOTAM_EXE another Windows program to measure (one beside the build's data\ folder)
#   BASELINE_EXE  a second Windows program (an older build, say) measured in the same rounds,
#              as the side "wine0", to compare the two in one run
#
# A report to read, not a test: it never fails on its figures. It ends with status 0, or 77
# when Xvfb, xdotool, Wine or a program is missing. Processor time is the first field of
# /proc/PID/task/*/schedstat (nanoseconds on a processor), summed over every thread, read at
# the start and the end of each span.
set -u

BUILD=$(realpath "${1:-build}")
WINDOWS_BUILD=$(realpath "${2:-build-windows}")
RUNS=${RUNS:-3}
SPAN=${SPAN:-10}
KTOTAM=$BUILD/ktotam
KTOTAM_EXE=${KTOTAM_EXE:-$WINDOWS_BUILD/ktotam.exe}
BASELINE_EXE=${BASELINE_EXE:-}

for tool in Xvfb openbox xdotool import md5sum wine wineboot wineserver awk; do
    command -v "$tool" >/dev/null 2>&1 || { echo "wine_bench: SKIP: $tool is not installed"; exit 77; }
done
for f in "$KTOTAM" "$KTOTAM_EXE" ${BASELINE_EXE:+"$BASELINE_EXE"}; do
    [ -x "$f" ] || { echo "wine_bench: SKIP: $f is not built"; exit 77; }
done

# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/window/x_session.sh"
fail() {
    echo "wine_bench: SKIP: $*"
    exit 77
}
x_start --wm
x_wine_prefix
# The prefix without Wine's drivers of game controllers and USB devices (winebus.sys and
# wineusb.sys, in a winedevice.exe of their own), which no Windows system runs for a program
# like this one: one of their threads wakes some 900 times a second, a share of a core many
# times the program's.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebus.sys,wineusb.sys=d"
mkdir "$SCRATCH/play"
cd "$SCRATCH/play" || fail "no scratch folder"
export XDG_DATA_HOME="$SCRATCH/data"

# Nanoseconds on a processor of every thread of the processes given.
cpu_ns() {
    local pid total=0 ns
    for pid in "$@"; do
        while read -r ns _; do
            total=$((total + ns))
        done < <(cat /proc/"$pid"/task/*/schedstat 2>/dev/null)
    done
    echo "$total"
}

# The processes of this Wine prefix other than the program: wineserver, and its services.
prefix_processes() {
    local dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = "$PID" ] && continue
        case $(readlink "$dir/exe" 2>/dev/null) in
        */wine/*) ;;
        *) continue ;;
        esac
        tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done
}

RESULTS=$SCRATCH/results # lines: SIDE ROUND PART PERCENT
: >"$RESULTS"
percent() { awk -v ns="$1" -v s="$2" 'BEGIN { printf "%.2f", ns / (s * 1e9) * 100 }'; }

# One span of the first title page shown, then one with its window minimised: $1 names the
# side, the rest is the command.
measure() {
    local side=$1 round=$2
    shift 2
    x_launch 60 "$side" "$SCRATCH/$side.log" "$@"
    # The first title page waits for Enter once its opening has played and it stands still.
    x_settle "" 60 || { echo "  $side: the title page did not settle"; x_stop; return; }
    sleep 2
    measure_span "$side" "$round"
    xdotool windowminimize "$WINDOW" 2>/dev/null
    sleep 2
    measure_span "$side-min" "$round"
    x_stop
    is_wine "$side" && wineserver -w
}

# Whether side $1 (shown or minimised) is a Windows program under Wine.
is_wine() { [[ $1 == wine* ]]; }

# What the running program and its helpers take over SPAN seconds, as side $1.
measure_span() {
    local side=$1 round=$2
    local wine_pids="" server="" others="" pid
    if is_wine "$side"; then
        wine_pids=$(prefix_processes)
        for pid in $wine_pids; do
            case $(cat /proc/"$pid"/comm 2>/dev/null) in
            wineserver*) server="$server $pid" ;;
            *) others="$others $pid" ;;
            esac
        done
        # shellcheck disable=SC2086
        [ "$round" = 1 ] && [ "$side" = wine ] && echo "  the prefix's services: $(for pid in $others; do cat /proc/$pid/comm; done | sort | uniq -c | xargs)"
    fi
    local start_us=${EPOCHREALTIME/./} p0 x0 s0 o0 p1 x1 s1 o1
    # shellcheck disable=SC2086 # lists of process ids
    p0=$(cpu_ns "$PID") x0=$(cpu_ns "$XVFB_PID") s0=$(cpu_ns $server) o0=$(cpu_ns $others)
    sleep "$SPAN"
    # shellcheck disable=SC2086
    p1=$(cpu_ns "$PID") x1=$(cpu_ns "$XVFB_PID") s1=$(cpu_ns $server) o1=$(cpu_ns $others)
    local seconds
    seconds=$(awk -v a="$start_us" -v b="${EPOCHREALTIME/./}" 'BEGIN { printf "%.3f", (b - a) / 1e6 }')
    {
        echo "$side $round program $(percent $((p1 - p0)) "$seconds")"
        echo "$side $round xvfb $(percent $((x1 - x0)) "$seconds")"
        if is_wine "$side"; then
            echo "$side $round wineserver $(percent $((s1 - s0)) "$seconds")"
            echo "$side $round services $(percent $((o1 - o0)) "$seconds")"
            # What the program costs where Windows has no wineserver: its own time and the
            # server's work for it (and for the services, which a quiet prefix keeps small).
            echo "$side $round prog+server $(percent $((p1 - p0 + s1 - s0)) "$seconds")"
        fi
        echo "$side $round total $(percent $((p1 - p0 + x1 - x0 + s1 - s0 + o1 - o0)) "$seconds")"
    } >>"$RESULTS"
}

echo "wine_bench: $RUNS rounds of ${SPAN} s on the first title page, shown and minimised, on $DISPLAY (Xvfb, openbox)"
echo "  Linux: $KTOTAM"
echo "  Wine:  $KTOTAM_EXE ($(wine --version 2>/dev/null))"
[ -n "$BASELINE_EXE" ] && echo "  wine0: $BASELINE_EXE"
for round in $(seq "$RUNS"); do
    echo "  round $round"
    measure linux "$round" "$KTOTAM"
    measure wine "$round" wine "$KTOTAM_EXE"
    [ -n "$BASELINE_EXE" ] && measure wine0 "$round" wine "$BASELINE_EXE"
done

echo
echo "percent of one core over ${SPAN} s, rounds 1..$RUNS, and their median"
awk -v runs="$RUNS" '
    { v[$1, $3, $2] = $4; if (!(($1, $3) in seen)) { seen[$1, $3] = 1; order[++n] = $1 " " $3 } }
    function median(side, part,   i, j, m, t, a) {
        m = 0
        for (i = 1; i <= runs; i++) if ((side, part, i) in v) a[++m] = v[side, part, i]
        for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
        return m == 0 ? "nan" : (m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2)
    }
    END {
        printf "%-8s %-11s", "side", "part"
        for (i = 1; i <= runs; i++) printf " %8s", "round " i
        printf " %8s\n", "median"
        for (k = 1; k <= n; k++) {
            split(order[k], f, " ")
            printf "%-8s %-11s", f[1], f[2]
            for (i = 1; i <= runs; i++) printf " %8s", ((f[1], f[2], i) in v) ? v[f[1], f[2], i] : "-"
            printf " %8s\n", median(f[1], f[2])
        }
        l = median("linux", "total"); w = median("wine", "total")
        if (l + 0 > 0) printf "\nwine/linux, total, shown: %.2f\n", w / l
        l = median("linux-min", "total"); w = median("wine-min", "total")
        if (l + 0 > 0) printf "wine/linux, total, minimised: %.2f\n", w / l
        l = median("linux", "total"); w = median("wine", "prog+server")
        if (l + 0 > 0) printf "wine program+wineserver / linux total, shown: %.2f\n", w / l
    }' "$RESULTS"
exit 0
