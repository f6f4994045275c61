#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The web page's «Успехи» panel in headless Chromium (panel_in_browser.mjs). Exits 77 (skipped)
# where Node.js, Chromium or the test's npm packages (npm ci in tests/web) are missing.
#
#   panel_in_browser.sh WEB_DIR [SCREENSHOT.png]
. "$(dirname "$0")/browser_env.sh"
set -- --web "$(realpath "$1")" --fixture "$HERE/journal_fixture.jsonl" --chromium "$CHROMIUM" \
    ${2:+--screenshot "$2"}
exec node "$HERE/panel_in_browser.mjs" "$@"
