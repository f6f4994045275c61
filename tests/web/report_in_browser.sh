#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the report of a known journal with ktotam --report and checks it in headless Chromium
# (report_in_browser.mjs). Exits 77 (skipped) where Node.js, Chromium or the test's npm
# packages (npm ci in tests/web) are missing.
#
#   report_in_browser.sh KTOTAM [SCREENSHOT.png]
KTOTAM=$(realpath "$1")
# A cross-built program runs under the emulator the build names, its words split here
# (nothing in a native build).
EMULATOR=${KTOTAM_EMULATOR:-}
. "$(dirname "$0")/browser_env.sh"
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/ktotam-report.XXXXXX") || exit 1
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p "$SCRATCH/data/ktotam" "$SCRATCH/run"
# A game whose characters are hostile keys first (text that would open a comment or end the
# script in the page's data, and a script of its own), then the fixture, its last line without
# its line break: a game cut short as it was written.
HOSTILE='{"version":1,"started":"2026-12-23T10:00:00Z","seconds":60,"mode":3,"caught":2,"missed":0,"wrong":1,"keystrokes_wrong":1,"score":10,"record":false,"ended":"won","practice":false,"chars":{" </script><script>window.hostile=1</script>":{"shown":1,"caught":1,"missed":0,"reaction_ms":[700],"confused":{}},"<!--<script>":{"shown":1,"caught":1,"missed":0,"reaction_ms":[700],"confused":{"<!--":1}}}}'
{ printf '%s\n' "$HOSTILE"; printf '%s' "$(cat "$HERE/journal_fixture.jsonl")"; } >"$SCRATCH/data/ktotam/ktotam-journal.jsonl"
(cd "$SCRATCH/run" && XDG_DATA_HOME="$SCRATCH/data" LC_ALL='' LANG=ru_RU.UTF-8 $EMULATOR "$KTOTAM" --report "$SCRATCH/report.html") ||
    { echo "FAIL: ktotam --report ended with status $?"; exit 1; }
# The same journal's report in a locale that is not Russian.
(cd "$SCRATCH/run" && XDG_DATA_HOME="$SCRATCH/data" LC_ALL='' LANG=C $EMULATOR "$KTOTAM" --report "$SCRATCH/report-en.html") ||
    { echo "FAIL: ktotam --report (LANG=C) ended with status $?"; exit 1; }
set -- --page "$SCRATCH/report.html" --english "$SCRATCH/report-en.html" --chromium "$CHROMIUM" \
    ${2:+--screenshot "$2"}
node "$HERE/report_in_browser.mjs" "$@"
