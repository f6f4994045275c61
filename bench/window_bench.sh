#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the real window from outside, under Xvfb, as a player's machine would run it, and
# counts what the player pays: the processor time of the program and that of the X server
# working on its behalf (each apart and together), while waiting on the first title page, in
# a fade and in a game with visitors walking and keys typed; peak and steady resident memory
# after the game; the time from exec to the mapped window; frame pacing (every game frame
# against the tick it was paced to). Debian's Tux Typing (tuxtype, where installed) is measured
# in the same rounds, interleaved, on its title menu and in a game of Fish Cascade with fish
# falling and keys typed, and the ratios are printed. Every round also measures the game heard
# (ktotam-sound: --sound --voice, the mixer feeding SDL's disk driver at a sound card's pace)
# beside the silent one.
#
#   bench/window_bench.sh [BUILD_DIR]      (default: build)
#
# The whole table, five interleaved rounds at a window and two full screens (about 25 minutes:
# a round takes some 4.7, one measured whole took 23.7 on a machine busy with other work):
#
#   bench/window_bench.sh build
#
# and the growth with the window's size, from 320x240 to a full 3840x2160 screen:
#
#   SIZES="320x240 640x480 960x720 1280x960 fs1920x1080 fs3840x2160" bench/window_bench.sh build
#
#   RUNS=5         interleaved rounds; each measures every program once at every size
#   SPAN=10        seconds of each state (waiting, a game) that are measured
#   SIZES=...      WxH is the game in a window of that size (Xvfb's screen 1280x1024, Tux
#                  Typing in its own 640x480 window); fsWxH is both programs full screen on a
#                  WxH screen. A fresh X server for every size. Default: 960x720 fs1920x1080
#                  fs3840x2160
#   RENDERER=1     also measure ktotam forced onto SDL's renderer (OpenGL) in every round, at
#                  the first size
#   KTOTAM=PATH    the program measured as ktotam (default: BUILD_DIR/ktotam)
#   BASELINE=PATH  also measure another ktotam (an older build, say), as "baseline", in every
#                  round at every size, so a change is seen against its start in one run
#   QUICK=1        for CI: one round of 4 s spans at 960x720, no renderer (about 2 minutes)
#   PAGE=WEB_DIR   also the page (build-web/web, say) in headless Chromium in every round at
#                  every size (the browser's view that size), on its title page and in a game
#                  with keys typed, beside a page with no script (page-static): the main
#                  thread's share by Chromium's own count (bench/page_cost.mjs; it needs Node.js,
#                  Chromium and the npm packages of tests/web), and the fade's floor
#
# A report to read, not a test: it never fails on its figures. It ends with status 0, or 77
# when Xvfb, xdotool or the programs are missing. Processor time is read from
# /proc/PID/task/*/schedstat (the program's threads and Xvfb's) by window-probe every 20 ms;
# the fade and the frame times come from the program's own log of its redraws
# (KTOTAM_PRESENT_LOG), the late frames from bench/late_frames.sh where it is there.
set -u

HERE=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
BUILD=$(realpath "${1:-build}")
if [ "${QUICK:-0}" = 1 ]; then
    RUNS=${RUNS:-1} SPAN=${SPAN:-4} SIZES=${SIZES:-960x720} RENDERER=${RENDERER:-0}
fi
RUNS=${RUNS:-5}
SPAN=${SPAN:-10}
SIZES=${SIZES:-960x720 fs1920x1080 fs3840x2160}
RENDERER=${RENDERER:-1}
BASELINE=${BASELINE:-}
KTOTAM=${KTOTAM:-$BUILD/ktotam}
PROBE=$BUILD/bench/window-probe
WINDOW_TEST=$BUILD/tools/window-test
COPY_FLOOR=$BUILD/bench/copy-floor
LATE_FRAMES=$HERE/late_frames.sh
TUXTYPE=$(command -v tuxtype || ls /usr/games/tuxtype 2>/dev/null || true)
PAGE=${PAGE:-}
CHROMIUM=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -n "$PAGE" ] && { [ -z "$CHROMIUM" ] || ! command -v node >/dev/null 2>&1 ||
    [ ! -f "$HERE/../tests/web/node_modules/puppeteer-core/package.json" ] || [ ! -d "$PAGE" ]; }; then
    echo "window_bench: the page is left out: it needs Node.js, Chromium, npm ci in tests/web and $PAGE"
    PAGE=""
fi

for tool in Xvfb xdotool awk; do
    command -v "$tool" >/dev/null 2>&1 || { echo "window_bench: SKIP: $tool is not installed"; exit 77; }
done
for f in "$KTOTAM" "$PROBE" ${BASELINE:+"$BASELINE"}; do
    [ -x "$f" ] || { echo "window_bench: SKIP: $f is not built"; exit 77; }
done
for size in $SIZES; do
    [[ $size =~ ^(fs)?[0-9]+x[0-9]+$ ]] || { echo "window_bench: a size is WxH or fsWxH, not $size"; exit 2; }
done

# shellcheck source=tests/window/x_session.sh
source "$HERE/../tests/window/x_session.sh"
# shellcheck source=bench/redraw_log.sh
source "$HERE/redraw_log.sh"
fail() {
    echo "window_bench: SKIP: $*"
    exit 77
}

RESULTS=$SCRATCH/results # lines: SIZE PROGRAM FIGURE VALUE
: >"$RESULTS"
SIZE="" # the size being measured, as SIZES names it
record() { echo "$SIZE $1 $2 $3" >>"$RESULTS"; }

# A fresh X server for a size: a full screen of it, or a 1280x1024 screen for a window.
x_server_for() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
    fi
    rm -f "$SCRATCH/display"
    case $1 in
    fs*) X_SCREEN=${1#fs} ;;
    *) X_SCREEN=1280x1024 ;;
    esac
    export X_SCREEN
    x_start
}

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

mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

memory() { # PID: "VmHWM VmRSS Threads" in KiB, KiB, count
    awk '/^VmHWM/ {h=$2} /^VmRSS/ {r=$2} /^Threads/ {t=$2} END {print h, r, t}' "/proc/$1/status"
}

# Processor use between two wall-clock times (microseconds) from the probe's file $1, as
# percentages of one core: "PROGRAM+SERVER PROGRAM SERVER", interpolated between the samples.
cpu_between() {
    awk -v a="$2" -v b="$3" '
        function at(c, t,   i) {
            for (i = 2; i <= n; i++) if (w[i] >= t) return c[i-1] + (c[i] - c[i-1]) * (t - w[i-1]) / (w[i] - w[i-1]);
            return c[n];
        }
        $1 == "cpu" { n++; w[n] = $2; p[n] = $3; x[n] = $4 + 0 }
        END {
            if (n < 2 || b <= a) { print "nan nan nan"; exit }
            own = (at(p, b) - at(p, a)) / ((b - a) * 1000) * 100
            server = (at(x, b) - at(x, a)) / ((b - a) * 1000) * 100
            printf "%.3f %.3f %.3f\n", own + server, own, server
        }' "$1"
}

# Records a state's processor use: NAME STATE PROBE FROM TO, as STATE (program + X server),
# STATE_own and STATE_x.
record_cpu() {
    local name=$1 state=$2 sum own server
    read -r sum own server < <(cpu_between "$3" "$4" "$5")
    record "$name" "$state" "$sum"
    record "$name" "${state}_own" "$own"
    record "$name" "${state}_x" "$server"
}

record_memory() { # NAME PID
    local hwm rss threads
    read -r hwm rss threads < <(memory "$2")
    record "$1" vmhwm_mib "$(mib "$hwm")"
    record "$1" vmrss_mib "$(mib "$rss")"
    record "$1" threads "$threads"
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# Keys typed into a game, two a second, as a slow player types: letters for Tux Typing's
# fish; in ktotam's game of symbols they are keys that miss, which it counts and goes on. One
# xdotool types them all over one connection, as a keyboard's keys reach the X server: an
# xdotool started for each key would cost the server a client's arrival and departure, about
# a millisecond each time, which no player's key costs.
type_keys() { # SECONDS
    local keys=(e t a o i n s r h l) i
    for ((i = 0; i < 2 * $1; i++)); do
        echo "key ${keys[i % ${#keys[@]}]}"
        echo "sleep 0.5"
    done | xdotool - 2>/dev/null
}

# A span of a game: keys typed while the span runs; sets FROM and TO (wall-clock µs).
game_span() {
    type_keys $((SPAN + 1)) 2>/dev/null &
    local typer=$!
    sleep 0.5
    FROM=$(now_us)
    sleep "$SPAN"
    TO=$(now_us)
    pkill -P "$typer" 2>/dev/null
    kill "$typer" 2>/dev/null
    wait "$typer" 2>/dev/null
}

# One run of ktotam at $SIZE: $1 names it in the results, $2 is the program, the rest are
# its options (--WORD) and environment settings (NAME=VALUE).
measure_ktotam() {
    local name=$1 program=$2
    shift 2
    local dir=$SCRATCH/$name-$RANDOM
    mkdir -p "$dir"
    local probe=$dir/probe log=$dir/presents args=() settings=() word
    [[ $SIZE == fs* ]] && args=(--fullscreen)
    for word in "$@"; do
        if [[ $word == --* ]]; then args+=("$word"); else settings+=("$word"); fi
    done
    set -- "${settings[@]}"
    # Its records, if any, go to the scratch folder, never to the player's own.
    # shellcheck disable=SC2163 # the settings given are NAME=VALUE words
    (cd "$dir" && export "$@" KTOTAM_PRESENT_LOG="$log" XDG_DATA_HOME="$dir" &&
        exec "$PROBE" --server "$XVFB_PID" "$probe" "$program" "${args[@]}") &
    local pid mapped
    pid=$(probe_value "$probe" pid) || { echo "  $name did not start"; return; }
    mapped=$(probe_value "$probe" mapped_ms 10) || { echo "  $name showed no window"; kill "$pid"; return; }
    record "$name" mapped_ms "$mapped"
    local window
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -n1)
    if [[ $SIZE != fs* ]] && [ "$SIZE" != 960x720 ]; then
        xdotool windowsize "$window" "${SIZE%x*}" "${SIZE#*x}" 2>/dev/null
    fi
    xdotool windowfocus "$window" 2>/dev/null

    # The first title page: it waits for Enter once its opening has played.
    quiet "$log" 1 20
    local a b
    a=$(now_us); sleep "$SPAN"; b=$(now_us)
    record_cpu "$name" waiting "$probe" "$a" "$b"
    for _ in 1 2 3; do
        xdotool key Return
        sleep 0.3
        quiet "$log" 0.7 15
    done
    # Symbols, from the mode menu: the menu fades out, the game fades in, then the visitors
    # come walking.
    local key
    key=$(now_us)
    xdotool key 3
    sleep 3
    game_span
    [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/$SIZE-$name-game.png" 2>/dev/null
    record_cpu "$name" game "$probe" "$FROM" "$TO"
    record_memory "$name" "$pid"

    # The fades: a fade steps the colour table once a retrace, 63 steps, so it is a run of
    # redraws that waited for the retrace, one after another (a late one among them as well:
    # what ends a run is another kind of redraw, or a pause of three retraces and more, as the
    # menus' blinking makes). Runs of 32 and more after the mode key are measured, from the
    # start of the first redraw to the end of the last; the menu's fade out and the game's fade
    # in come one after the other and make one run.
    awk -v key="$key" -v pause=42900 '
        function close_run() { if (run >= 32) printf "fade %.0f %.0f %d\n", first, last, run; run = 0 }
        $1 < key || NF < 4 { next }
        $3 == "r" { if (run && $1 - prev > pause) close_run()
                    if (!run) first = $1
                    run++; prev = $1; last = $1 + $4; next }
        { close_run() }
        END { close_run() }' "$log" >"$dir/fades"
    local fades=0 fade_us=0 redraws=0 sum=0 own=0 server=0 f1 f2 n s o x
    while read -r _ f1 f2 n; do
        read -r s o x < <(cpu_between "$probe" "$f1" "$f2")
        fades=$((fades + 1)) redraws=$((redraws + n)) fade_us=$((fade_us + f2 - f1))
        read -r sum own server < <(awk -v d="$((f2 - f1))" -v s="$s" -v o="$o" -v x="$x" \
            -v S="$sum" -v O="$own" -v X="$server" \
            'BEGIN {print S + s * d, O + o * d, X + x * d}')
    done <"$dir/fades"
    if [ "$fades" -gt 0 ] && [ "$fade_us" -gt 0 ]; then
        record "$name" fade "$(awk -v v="$sum" -v d="$fade_us" 'BEGIN {printf "%.3f", v / d}')"
        record "$name" fade_own "$(awk -v v="$own" -v d="$fade_us" 'BEGIN {printf "%.3f", v / d}')"
        record "$name" fade_x "$(awk -v v="$server" -v d="$fade_us" 'BEGIN {printf "%.3f", v / d}')"
        record "$name" fades "$fades"
        record "$name" fade_redraws_per_s "$(awk -v n="$redraws" -v f="$fades" -v d="$fade_us" \
            'BEGIN {printf "%.0f", (n - f) / (d / 1e6)}')"
        # Its floor, measured now: one copy of the picture's bytes at memory speed a redraw.
        if [ -x "$COPY_FLOOR" ]; then
            local cw ch copy_us
            if [[ $SIZE == fs* ]]; then cw=${SIZE#fs} ch=${cw#*x} cw=${cw%x*}; else cw=${SIZE%x*} ch=${SIZE#*x}; fi
            copy_us=$("$COPY_FLOOR" "$cw" "$ch" | awk '$1 == "copy_us" {print $2}')
            [ -n "$copy_us" ] && record "$name" fade_floor "$(awk -v c="$copy_us" -v n="$redraws" \
                -v d="$fade_us" 'BEGIN {printf "%.3f", c * n / d * 100}')"
        fi
    fi

    # The game: every redraw in its span against the tick its frame was paced to (18.2 ticks
    # a second from the program's own clock, as sys_ticks counts them).
    awk -v a="$FROM" -v b="$TO" '
        NF < 4 || $1 < a || $1 > b || $3 != "c" { next }
        {
            ms = int($2 / 1000); tick = int(ms * 182 / 10000)
            boundary = int((tick * 10000 + 181) / 182)
            off = $2 / 1000 - boundary
            if (off > worst) worst = off
            frames++; sum += off
            if ($4 / 1000 > slowest) slowest = $4 / 1000
        }
        END { printf "%d %.3f %.3f %.3f\n", frames, (frames ? sum / frames : 0), worst, slowest }' \
        "$log" >"$dir/pace"
    local frames mean worst slowest
    read -r frames mean worst slowest <"$dir/pace"
    record "$name" game_frames "$frames"
    record "$name" pace_mean_ms "$mean"
    record "$name" pace_worst_ms "$worst"
    record "$name" present_worst_ms "$slowest"
    if [ -f "$LATE_FRAMES" ]; then
        local late
        late=$(sh "$LATE_FRAMES" --from "$FROM" --to "$TO" "$log" 2>/dev/null | awk '$1 == "late_pct" {print $2}')
        [ -n "$late" ] && record "$name" late_over_2ms_pct "$late"
    fi

    # Quit: Esc, then "l" (the Latin key of "Д") for yes; the program fades out and ends.
    xdotool key Escape
    sleep 0.5
    xdotool key l
    local status
    status=$(probe_value "$probe" status 10) || { kill "$pid" 2>/dev/null; status=killed; }
    record "$name" exit_status "$status"
    [ -n "${SHOTS:-}" ] && cp "$log" "$SHOTS/$SIZE-$name-presents.log"
}

# Tux Typing at $SIZE: on its title menu, then in a game of Fish Cascade (Enter on Fish
# Cascade, on Easy and on its first word list), fish falling and keys typed.
measure_tuxtype() {
    local dir=$SCRATCH/tuxtype-$RANDOM
    mkdir -p "$dir/home"
    local probe=$dir/probe mode=-w
    [[ $SIZE == fs* ]] && mode=-f
    (cd "$dir" && export HOME="$dir/home" &&
        exec "$PROBE" --server "$XVFB_PID" "$probe" "$TUXTYPE" "$mode" --nosound) >/dev/null 2>&1 &
    local pid mapped
    pid=$(probe_value "$probe" pid) || return
    mapped=$(probe_value "$probe" mapped_ms 10) || { kill "$pid"; return; }
    record tuxtype mapped_ms "$mapped"
    local window
    window=$(xdotool search --name "Tux Typing" 2>/dev/null | head -n1)
    [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null
    sleep 4 # its title menu, after its start-up
    local a b
    a=$(now_us); sleep "$SPAN"; b=$(now_us)
    record_cpu tuxtype waiting "$probe" "$a" "$b"
    for _ in 1 2 3; do
        xdotool key Return
        sleep 1.5
    done
    sleep 1
    game_span
    # (Full screen it draws into a window of its own over the screen: the screen is taken.)
    [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/$SIZE-tuxtype-game.png" 2>/dev/null
    record_cpu tuxtype game "$probe" "$FROM" "$TO"
    record_memory tuxtype "$pid"
    kill "$pid" 2>/dev/null
    probe_value "$probe" status 10 >/dev/null
}

# The page at $SIZE, one round of bench/page_cost.mjs: its main thread on the title page and in
# a game (page), and a page with no script (page-static), as the window's figures name them.
measure_page() {
    local name state figure value
    node "$HERE/page_cost.mjs" --chromium "$CHROMIUM" --rounds 1 --span "$SPAN" --size "${SIZE#fs}" \
        --one-line page="$PAGE" 2>/dev/null |
        while read -r name state figure value; do
            [ "$name" = static ] && name=page-static
            case $state:$figure in
            title:task_pct) record "$name" waiting "$value" ;;
            title:script_pct) record "$name" waiting_script "$value" ;;
            game:task_pct) record "$name" game "$value" ;;
            game:script_pct) record "$name" game_script "$value" ;;
            *_s | *_ms) record "$name" "${state}_$figure" "$value" ;;
            esac
        done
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
    awk -v size="$SIZE" '/empty polls in/ {print size, "ktotam pass_us", $5 / 50000 * 1000}' "$out" >>"$RESULTS"
}

echo "window_bench: $RUNS rounds of ${SPAN}s spans at $SIZES (Xvfb; OpenGL there is software)"
first_size=${SIZES%% *}
for round in $(seq "$RUNS"); do
    for SIZE in $SIZES; do
        x_server_for "$SIZE"
        echo "  round $round, $SIZE on $DISPLAY"
        [ -n "$BASELINE" ] && measure_ktotam baseline "$BASELINE"
        measure_ktotam ktotam "$KTOTAM"
        [ "$RENDERER" = 1 ] && [ "$SIZE" = "$first_size" ] && measure_ktotam ktotam-renderer "$KTOTAM" KTOTAM_PRESENT=renderer
        # The game heard: the mixer fed at a sound card's pace by SDL's disk driver, whose
        # samples go nowhere.
        measure_ktotam ktotam-sound "$KTOTAM" --sound --voice SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
        [ -n "$TUXTYPE" ] && measure_tuxtype
        [ -n "$PAGE" ] && measure_page
    done
done
SIZE=$first_size
x_server_for "$SIZE"
measure_passes

# Per size, program and figure: the median over the rounds and the spread (lowest..highest);
# then, over the sizes, a straight line through each program's medians against the window's
# megapixels.
echo
awk -v sizes="$SIZES" '
    { key = $1 SUBSEP $2 SUBSEP $3; v[key, ++n[key]] = $4; prog[$2] = 1
      if (!($3 in order)) { order[$3] = ++figures; names[figures] = $3 } }
    function median(key,   i, j, m, t, a) {
        m = n[key]; for (i = 1; i <= m; i++) a[i] = v[key, i]
        for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
        lo = a[1]; hi = a[m]
        return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    function cell(key,   m) {
        if (!(key in n)) return "-"
        m = median(key)
        return n[key] > 1 ? sprintf("%g [%g..%g]", m, lo, hi) : sprintf("%g", m)
    }
    # The window a program draws at a size: Tux Typing keeps its 640x480 one unless full screen.
    function megapixels(program, size,   wh) {
        if (program == "tuxtype" && size !~ /^fs/) return 640 * 480 / 1e6
        sub(/^fs/, "", size); split(size, wh, "x"); return wh[1] * wh[2] / 1e6
    }
    BEGIN { np = split("ktotam baseline ktotam-renderer ktotam-sound tuxtype page page-static", programs, " ") }
    END {
        ns = split(sizes, size, " ")
        # The table: program + X server, median [min..max].
        split("waiting game fade fade_floor vmhwm_mib", main, " ")
        split("waiting %|a game %|a fade %|floor %|peak MiB", label, "|")
        printf "%-14s %-10s", "size", "state"
        for (p = 1; p <= np; p++) if (programs[p] in prog) printf "  %-24s", programs[p]
        if ("tuxtype" in prog) printf "  %s", "ktotam/tuxtype"
        if ("page" in prog) printf "  %s", "page/ktotam"
        printf "\n"
        for (s = 1; s <= ns; s++) for (f = 1; f <= 5; f++) {
            printf "%-14s %-10s", (f == 1 ? size[s] : ""), label[f]
            for (p = 1; p <= np; p++) if (programs[p] in prog) printf "  %-24s", cell(size[s] SUBSEP programs[p] SUBSEP main[f])
            a = size[s] SUBSEP "ktotam" SUBSEP main[f]; b = size[s] SUBSEP "tuxtype" SUBSEP main[f]
            if ((a in n) && (b in n) && median(b) + 0 != 0) printf "  %.2f", median(a) / median(b)
            if ("page" in prog) {
                c = size[s] SUBSEP "page" SUBSEP main[f]
                if ((a in n) && (c in n) && median(a) + 0 != 0) printf "  %.2f", median(c) / median(a)
                else printf "  -"
            }
            printf "\n"
        }
        # Every figure.
        for (s = 1; s <= ns; s++) {
            printf "\n%-22s", size[s]
            for (p = 1; p <= np; p++) if (programs[p] in prog) printf "  %-24s", programs[p]
            printf "\n"
            for (f = 1; f <= figures; f++) {
                line = sprintf("%-22s", names[f]); any = 0
                for (p = 1; p <= np; p++) if (programs[p] in prog) {
                    key = size[s] SUBSEP programs[p] SUBSEP names[f]; any += (key in n)
                    line = line sprintf("  %-24s", cell(key))
                }
                if (any) print line
            }
        }
        if (ns < 2) exit
        printf "\nGrowth with the window (program + X server): the least squares line through the\n"
        printf "medians against the megapixels of the window each program draws\n"
        for (p = 1; p <= np; p++) {
            if (!(programs[p] in prog)) continue
            for (f = 1; f <= 5; f++) {
                k = 0; sx = sy = sxx = sxy = 0; spread = 0
                for (s = 1; s <= ns; s++) {
                    key = size[s] SUBSEP programs[p] SUBSEP main[f]
                    if (!(key in n)) continue
                    x = megapixels(programs[p], size[s]); y = median(key); k++
                    if (k == 1) x1 = x; else if (x != x1) spread = 1
                    sx += x; sy += y; sxx += x * x; sxy += x * y
                }
                if (k < 2) continue
                # All in one window size (Tux Typing when only windows are measured): no line.
                if (!spread) {
                    printf "  %-16s %-10s %8s (one window size, %d sizes)\n", programs[p], label[f], "n/a", k
                    continue
                }
                slope = (k * sxy - sx * sy) / (k * sxx - sx * sx); base = (sy - slope * sx) / k
                printf "  %-16s %-10s %8.3f + %.3f per megapixel (%d sizes)\n", programs[p], label[f], base, slope, k
            }
        }
    }' "$RESULTS"
echo
echo "waiting, game, fade: percent of one core, the program's threads and Xvfb's together"
echo "(_own: the program alone; _x: Xvfb alone). waiting: the first title page; game: symbols"
echo "with visitors walking and two keys a second typed (Tux Typing: its title menu, and Fish"
echo "Cascade on Easy); fade: the runs of redraws at the retrace after the mode key, from the"
echo "program's redraw log. vmhwm/vmrss: the program's peak and resident memory after the game."
echo "pace_*: when each game frame's redraw began after the start of the tick it was paced to"
echo "(mean, worst); present_worst_ms: the longest a game frame's redraw took; late_over_2ms_pct:"
echo "bench/late_frames.sh over the game's span; pass_us: one empty key poll of a busy loop."
echo "fade_floor: one copy of the picture's bytes (bench/copy-floor, from memory) for each of the"
echo "fade's redraws, as a percent of one core: what a fade cannot cost less than."
echo "A window's size: the game's window; Tux Typing keeps its own 640x480 window there."
echo "page, page-static: the page's main thread in headless Chromium (TaskDuration; _script:"
echo "ScriptDuration), the page's view the window's size; page-static a page with no script."
exit 0
