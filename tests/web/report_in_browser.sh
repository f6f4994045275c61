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
# The fixture's last line without its line break: a game cut short as it was written.
printf '%s' "$(cat "$HERE/journal_fixture.jsonl")" >"$SCRATCH/data/ktotam/ktotam-journal.jsonl"
(cd "$SCRATCH/run" && XDG_DATA_HOME="$SCRATCH/data" LC_ALL='' LANG=ru_RU.UTF-8 $EMULATOR "$KTOTAM" --report "$SCRATCH/report.html") ||
    { echo "FAIL: ktotam --report ended with status $?"; exit 1; }
set -- --page "$SCRATCH/report.html" --chromium "$CHROMIUM" ${2:+--screenshot "$2"}
node "$HERE/report_in_browser.mjs" "$@"
