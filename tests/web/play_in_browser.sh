#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the web version in headless Chromium (play_in_browser.mjs, which names its arguments).
# Exits 77 (skipped) where Node.js, Chromium or the test's npm packages are missing; the
# packages are installed with `npm ci` in tests/web.
HERE=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed"; exit 77; }
CHROMIUM=${CHROMIUM:-$(command -v chromium || command -v chromium-browser)}
[ -n "$CHROMIUM" ] || { echo "SKIP: chromium is not installed"; exit 77; }
[ -f "$HERE/node_modules/puppeteer-core/package.json" ] ||
    { echo "SKIP: the npm packages are not installed (npm ci in tests/web)"; exit 77; }
exec node "$HERE/play_in_browser.mjs" --chromium "$CHROMIUM" "$@"
