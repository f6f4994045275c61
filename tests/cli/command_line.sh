#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's command line, run as a player or a packager would: --help, --version, a bad
# option or argument (one line on standard error, status 2, before any window), and no option
# or --fullscreen starting the game as before. Runs under SDL's dummy video driver, so no
# display is needed; a game that starts waits for keys until SIGTERM ends it with status 0.
#
#   command_line.sh KTOTAM
set -u
KTOTAM=$(realpath "${1:?usage: command_line.sh KTOTAM}")
# A cross-built program runs under the emulator the build names (nothing in a native build).
read -ra EMULATOR <<<"${KTOTAM_EMULATOR:-}"
# shellcheck source=tests/cli/started.sh
source "$(dirname "${BASH_SOURCE[0]}")/started.sh"
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export SDL_VIDEODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME
export HOME="$SCRATCH/home"
mkdir -p "$HOME" "$SCRATCH/cwd"
cd "$SCRATCH/cwd" || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs the program with the arguments, 20 s at most; sets status, out and err.
run() {
    timeout 20 "${EMULATOR[@]}" "$KTOTAM" "$@" >"$SCRATCH/out" 2>"$SCRATCH/err"
    status=$?
    out=$(cat "$SCRATCH/out")
    err=$(cat "$SCRATCH/err")
}

run --help
[ "$status" -eq 0 ] || fail "--help ended with status $status"
[ -z "$err" ] || fail "--help wrote to standard error: $err"
for want in "Usage: ktotam" "--fullscreen" "--version" "Backspace" "Alt+Enter" \
    "zarn1-h.pic" "$SCRATCH/cwd" "$(dirname "$KTOTAM")" \
    "$HOME/.local/share/ktotam/ZARN1-R.REC" "Exit status"; do
    grep -qF -- "$want" <<<"$out" || fail "--help does not say \"$want\""
done
run -h
{ [ "$status" -eq 0 ] && [ -n "$out" ]; } || fail "-h: status $status"

# A folder of its own (a record file there): --help names the record file there.
touch ZARN1-R.REC
run --help
grep -qxF "    $SCRATCH/cwd/ZARN1-R.REC" <<<"$out" || fail "--help: record file not in the current directory: $out"
rm ZARN1-R.REC
XDG_DATA_HOME="$SCRATCH/data" run --help
grep -qxF "    $SCRATCH/data/ktotam/ZARN1-R.REC" <<<"$out" || fail "--help ignores XDG_DATA_HOME: $out"

# No display and no driver asked for: one line, status 1, never a game no one can see.
SDL_VIDEODRIVER='' run
[ "$status" -eq 1 ] || fail "with no display the program ended with status $status, not 1"
{ [ "$(wc -l <"$SCRATCH/err")" -eq 1 ] && grep -q "no display" <<<"$err"; } ||
    fail "with no display, standard error said: $err"
# A display named but not there (no X server on that number): the line names it, not "not set".
number=9100
while [ -e "/tmp/.X11-unix/X$number" ] || grep -q "@/tmp/.X11-unix/X$number\$" /proc/net/unix; do
    number=$((number + 1))
done
DISPLAY=":$number" SDL_VIDEODRIVER='' run
[ "$status" -eq 1 ] || fail "with an unreachable display the program ended with status $status, not 1"
{ grep -qF "cannot reach the display named by DISPLAY=:$number" <<<"$err" && ! grep -q "DISPLAY are not set" <<<"$err"; } ||
    fail "with an unreachable display, standard error said: $err"

# A data folder too long for the record file's path: one line names it, nothing is cut.
long="$SCRATCH/$(printf 'd%.0s' $(seq 1 250))"
for _ in $(seq 1 16); do long="$long/$(printf 'd%.0s' $(seq 1 250))"; done
XDG_DATA_HOME="$long" run --help
[ "$status" -eq 0 ] || fail "--help with a long data folder ended with status $status"
grep -qF "the data folder $long/ktotam is too long" <<<"$err" || fail "a long data folder: $err"

run --version
[ "$status" -eq 0 ] || fail "--version ended with status $status"
grep -qxE "ktotam [0-9]+\.[0-9]+(\.[0-9]+)?" <<<"$out" || fail "--version printed: $out"
[ -z "$err" ] || fail "--version wrote to standard error: $err"

# Anything else: one line on standard error and status 2, at once, with nothing else done.
for args in "--bogus" "-x" "--help=yes" "--fullscreen extra" "play" "--version --nope"; do
    # shellcheck disable=SC2086
    run $args
    [ "$status" -eq 2 ] || fail "'$args' ended with status $status, not 2"
    [ -z "$out" ] || fail "'$args' wrote to standard output: $out"
    [ "$(wc -l <"$SCRATCH/err")" -eq 1 ] || fail "'$args' did not say one line: $err"
    grep -q "^ktotam: .*--help" <<<"$err" || fail "'$args' said: $err"
done
[ -z "$(find "$SCRATCH/cwd" "$HOME" -mindepth 1)" ] || fail "a command line left files behind"

# No option, and --fullscreen: the game starts and waits, as it always did.
for args in "" "--fullscreen"; do
    # shellcheck disable=SC2086
    "${EMULATOR[@]}" "$KTOTAM" $args >"$SCRATCH/out" 2>"$SCRATCH/err" &
    pid=$!
    # However slowly it starts on a loaded machine, the game then runs until it is ended.
    catches_term "$pid" 60 && sleep 3
    if kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        wait "$pid"
        status=$?
        [ "$status" -eq 0 ] || fail "'$args': SIGTERM ended the game with status $status"
    else
        wait "$pid"
        fail "'$args': the game ended by itself with status $? ($(cat "$SCRATCH/err"))"
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: the command line"
