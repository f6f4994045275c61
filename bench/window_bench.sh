#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the real window from outside, under Xvfb, as a player's machine would run it:
# processor use while waiting on the first title page, in the mode menu, during a fade and in a
# game with visitors walking; peak and steady resident memory; the time from exec to the mapped
# window; frame pacing (every game frame against the tick it was paced to); the pass timing of
# a busy loop of key polls. Where Debian's Tux Typing (tuxtype) is installed it is measured in
# the same run, interleaved, on its title menu, and the ratios are printed.
#
#   bench/window_bench.sh [BUILD_DIR]      (default: build)
#
#   RUNS=3         rounds; each measures ktotam (the path it picks) and tuxtype once
#   SPAN=6         seconds of each waiting state that are measured
#   RENDERER=1     also measure ktotam forced onto SDL's renderer (OpenGL), once
#
# A report to read, not a test: it never fails on its figures. It ends with status 0, or 77
# when Xvfb, xdotool or the programs are missing. Processor time is read from
# /proc/PID/task/*/schedstat by window-probe every 20 ms; the frame times come from the
# program's own log of its redraws (KTOTAM_PRESENT_LOG).
set -u

BUILD=$(realpath "${1:-build}")
RUNS=${RUNS:-3}
SPAN=${SPAN:-6}
RENDERER=${RENDERER:-1}
KTOTAM=$BUILD/ktotam
PROBE=$BUILD/bench/window-probe
WINDOW_TEST=$BUILD/tools/window-test
TUXTYPE=$(command -v tuxtype || ls /usr/games/tuxtype 2>/dev/null || true)

for tool in Xvfb xdotool awk; do
    command -v "$tool" >/dev/null 2>&1 || { echo "window_bench: SKIP: $tool is not installed"; exit 77; }
done
for f in "$KTOTAM" "$PROBE"; do
    [ -x "$f" ] || { echo "window_bench: SKIP: $f is not built"; exit 77; }
done

# shellcheck source=tests/window/x_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/window/x_session.sh"
fail() {
    echo "window_bench: SKIP: $*"
    exit 77
}
x_start

RESULTS=$SCRATCH/results # lines: PROGRAM FIGURE VALUE
: >"$RESULTS"
record() { echo "$1 $2 $3" >>"$RESULTS"; }

# The value of a "key value" line of the probe's file, once it is there (waits up to $3 s).
probe_value() {
    local file=$1 key=$2 limit=${3:-10} line
    local deadline=$((SECONDS + limit))
    while [ $SECONDS -le $deadline ]; do
        line=$(grep -m1 "^$key " "$file" 2>/dev/null) && { echo "${line#* }"; return 0; }
        sleep 0.01
    done
    return 1
}

memory() { # PID: "VmHWM VmRSS Threads" in KiB, KiB, count
    awk '/^VmHWM/ {h=$2} /^VmRSS/ {r=$2} /^Threads/ {t=$2} END {print h, r, t}' "/proc/$1/status"
}

# Waits until the program has not redrawn for $2 seconds (its log $1 stands still), at most $3.
quiet() {
    local log=$1 still=$2 limit=$3 before now
    local deadline=$((SECONDS + limit))
    before=$(wc -l <"$log")
    while [ $SECONDS -lt $deadline ]; do
        sleep "$still"
        now=$(wc -l <"$log")
        [ "$now" = "$before" ] && return 0
        before=$now
    done
    return 1
}

# Processor use of the probe's program between two wall-clock times (microseconds), as a
# percentage of one core, interpolated between the probe's samples.
cpu_between() {
    awk -v a="$2" -v b="$3" '
        function at(t,   i) {
            for (i = 2; i <= n; i++) if (w[i] >= t) return c[i-1] + (c[i] - c[i-1]) * (t - w[i-1]) / (w[i] - w[i-1]);
            return c[n];
        }
        $1 == "cpu" { n++; w[n] = $2; c[n] = $3 }
        END { if (n < 2 || b <= a) print "nan"; else printf "%.3f\n", (at(b) - at(a)) / ((b - a) * 1000) * 100 }' "$1"
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# One run of ktotam; $1 names it in the results, the rest are environment settings.
measure_ktotam() {
    local name=$1
    shift
    local dir=$SCRATCH/$name-$RANDOM
    mkdir -p "$dir"
    local probe=$dir/probe log=$dir/presents
    (cd "$dir" && export "$@" KTOTAM_PRESENT_LOG="$log" && exec "$PROBE" "$probe" "$KTOTAM") &
    local pid mapped
    pid=$(probe_value "$probe" pid) || { echo "ktotam did not start"; return; }
    mapped=$(probe_value "$probe" mapped_ms 10) || { echo "ktotam showed no window"; kill "$pid"; return; }
    record "$name" mapped_ms "$mapped"
    local window
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -n1)
    xdotool windowfocus "$window" 2>/dev/null

    # The first title page: it waits for Enter once its opening has played.
    quiet "$log" 1 20
    local a b
    a=$(now_us); sleep "$SPAN"; b=$(now_us)
    record "$name" cpu_title "$(cpu_between "$probe" "$a" "$b")"
    for _ in 1 2 3; do
        xdotool key Return
        sleep 0.3
        quiet "$log" 0.7 15
    done
    # The mode menu.
    a=$(now_us); sleep "$SPAN"; b=$(now_us)
    record "$name" cpu_menu "$(cpu_between "$probe" "$a" "$b")"
    # Symbols: the menu fades out and the game fades in, then the visitors come walking.
    local key
    key=$(now_us)
    xdotool key 3
    sleep 3.5
    a=$(now_us); sleep "$SPAN"; b=$(now_us)
    record "$name" cpu_game "$(cpu_between "$probe" "$a" "$b")"
    read -r hwm rss threads < <(memory "$pid")
    record "$name" vmhwm_mib "$(awk -v k="$hwm" 'BEGIN {printf "%.1f", k / 1024}')"
    record "$name" vmrss_mib "$(awk -v k="$rss" 'BEGIN {printf "%.1f", k / 1024}')"
    record "$name" threads "$threads"

    # The fade: the first stretch of redraws at the retrace's pace after the key; the game:
    # every redraw in its span, against the tick its frame was paced to (18.2 ticks a second
    # from the program's own clock, as sys_ticks counts them).
    awk -v key="$key" -v a="$a" -v b="$b" '
        $1 < key { next }
        { t[++n] = $1; s[n] = $2; k[n] = $3; d[n] = $4 }
        END {
            for (i = 1; i < n; i++) if (t[i+1] - t[i] < 20000) break
            first = i
            for (j = i; j < n && t[j+1] - t[j] < 20000; j++) ;
            printf "fade %.0f %.0f %d\n", t[first], t[j], j - first + 1
            for (i = 1; i <= n; i++) {
                if (t[i] < a || t[i] > b || k[i] != "c") continue
                ms = int(s[i] / 1000); tick = int(ms * 182 / 10000)
                boundary = int((tick * 10000 + 181) / 182)
                off = s[i] / 1000 - boundary
                if (off > worst) worst = off
                frames++; sum += off
                if (d[i] / 1000 > slowest) slowest = d[i] / 1000
                if (prev && i == previ + 1) { gap = (s[i] - prev) / 1000; if (!lo || gap < lo) lo = gap; if (gap > hi) hi = gap }
                prev = s[i]; previ = i
            }
            printf "pace %d %.3f %.3f %.1f %.1f %.3f\n", frames, (frames ? sum / frames : 0), worst, lo, hi, slowest
        }' "$log" >"$dir/analysis"
    local f1 f2 fcount
    read -r _ f1 f2 fcount < <(grep '^fade' "$dir/analysis")
    record "$name" cpu_fade "$(cpu_between "$probe" "$f1" "$f2")"
    record "$name" fade_redraws_per_s "$(awk -v n="$fcount" -v a="$f1" -v b="$f2" 'BEGIN {printf "%.0f", (b > a ? (n - 1) / ((b - a) / 1e6) : 0)}')"
    local frames mean worst lo hi slowest
    read -r _ frames mean worst lo hi slowest < <(grep '^pace' "$dir/analysis")
    record "$name" game_frames "$frames"
    record "$name" pace_mean_ms "$mean"
    record "$name" pace_worst_ms "$worst"
    record "$name" frame_gap_min_ms "$lo"
    record "$name" frame_gap_max_ms "$hi"
    record "$name" present_worst_ms "$slowest"

    # Quit: Esc, then "l" (the Latin key of "Д") for yes; the program fades out and ends.
    xdotool key Escape
    sleep 0.5
    xdotool key l
    local status
    status=$(probe_value "$probe" status 10) || { kill "$pid" 2>/dev/null; status=killed; }
    record "$name" exit_status "$status"
}

measure_tuxtype() {
    local dir=$SCRATCH/tuxtype-$RANDOM
    mkdir -p "$dir/home"
    local probe=$dir/probe
    (cd "$dir" && export HOME="$dir/home" && exec "$PROBE" "$probe" "$TUXTYPE" -w) >/dev/null 2>&1 &
    local pid mapped
    pid=$(probe_value "$probe" pid) || return
    mapped=$(probe_value "$probe" mapped_ms 10) || { kill "$pid"; return; }
    record tuxtype mapped_ms "$mapped"
    sleep 4 # its title menu, after its start-up
    local a b
    a=$(now_us); sleep "$SPAN"; b=$(now_us)
    record tuxtype cpu_title "$(cpu_between "$probe" "$a" "$b")"
    read -r hwm rss threads < <(memory "$pid")
    record tuxtype vmhwm_mib "$(awk -v k="$hwm" 'BEGIN {printf "%.1f", k / 1024}')"
    record tuxtype vmrss_mib "$(awk -v k="$rss" 'BEGIN {printf "%.1f", k / 1024}')"
    record tuxtype threads "$threads"
    kill "$pid" 2>/dev/null
    probe_value "$probe" status 10 >/dev/null
}

# The pass timing of a busy loop of empty key polls, which the menus' idle animation counts.
measure_passes() {
    [ -x "$WINDOW_TEST" ] || return
    local out=$SCRATCH/passes
    "$WINDOW_TEST" --poll >"$out" 2>&1 &
    local pid=$!
    sleep $((SPAN + 6))
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    awk '/empty polls in/ {print "ktotam pass_us", $5 / 50000 * 1000}' "$out" >>"$RESULTS"
}

echo "window_bench: $RUNS rounds of ${SPAN}s spans on $DISPLAY (Xvfb; OpenGL there is software)"
for round in $(seq "$RUNS"); do
    echo "  round $round"
    measure_ktotam ktotam
    [ -n "$TUXTYPE" ] && measure_tuxtype
done
[ "$RENDERER" = 1 ] && measure_ktotam ktotam-renderer KTOTAM_PRESENT=renderer
measure_passes

# Per program and figure: the median over the rounds and the spread (lowest..highest).
echo
awk '
    { key = $1 SUBSEP $2; v[key, ++n[key]] = $3; prog[$1] = 1; fig[$2] = 1
      if (!($2 in order)) { order[$2] = ++figures; names[figures] = $2 } }
    function median(key,   i, j, m, t, a) {
        m = n[key]; for (i = 1; i <= m; i++) a[i] = v[key, i]
        for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
        lo = a[1]; hi = a[m]
        return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    END {
        split("ktotam ktotam-renderer tuxtype", programs, " ")
        printf "%-20s", "figure"
        for (p = 1; p <= 3; p++) if (programs[p] in prog) printf "  %-26s", programs[p] " (median [spread])"
        if (("tuxtype" in prog)) printf "  %s", "ktotam/tuxtype"
        printf "\n"
        for (f = 1; f <= figures; f++) {
            name = names[f]; printf "%-20s", name
            for (p = 1; p <= 3; p++) {
                key = programs[p] SUBSEP name
                if (!(programs[p] in prog)) continue
                if (!(key in n)) { printf "  %-26s", "-"; continue }
                m = median(key)
                med[p] = m
                printf "  %-26s", (n[key] > 1 ? sprintf("%g [%g..%g]", m, lo, hi) : sprintf("%g", m))
            }
            if (("tuxtype" in prog) && ((programs[3] SUBSEP name) in n) && ((programs[1] SUBSEP name) in n) && med[3] + 0 != 0)
                printf "  %.2f", med[1] / med[3]
            printf "\n"
        }
    }' "$RESULTS"
echo
echo "cpu_*: percent of one core over the span; fade: the first run of redraws at the retrace's"
echo "pace after the mode key; pace_*: when each game frame's redraw began, after the start of"
echo "the tick it was paced to (mean, worst); present_worst_ms: the longest a game frame's redraw"
echo "took, the window system's share included; frame_gap_*: between two frames (3 ticks = 164.8 ms);"
echo "pass_us: one empty key poll of a busy loop (the idle animation comes after 50001)."
exit 0
