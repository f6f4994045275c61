#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The web page's «Успехи» panel in headless Chromium (panel_in_browser.mjs). Exits 77 (skipped)
# where Node.js, Chromium or the test's npm packages (npm ci in tests/web) are missing.
#
#   panel_in_browser.sh WEB_DIR [SCREENSHOT.png]
HERE=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed"; exit 77; }
CHROMIUM=${CHROMIUM:-$(command -v chromium || command -v chromium-browser)}
[ -n "$CHROMIUM" ] || { echo "SKIP: chromium is not installed"; exit 77; }
[ -f "$HERE/node_modules/puppeteer-core/package.json" ] ||
    { echo "SKIP: the npm packages are not installed (npm ci in tests/web)"; exit 77; }
set -- --web "$(realpath "$1")" --fixture "$HERE/journal_fixture.jsonl" --chromium "$CHROMIUM" \
    ${2:+--screenshot "$2"}
exec node "$HERE/panel_in_browser.mjs" "$@"
