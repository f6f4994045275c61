# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh
# Sourced by the browser tests' scripts: sets HERE (this folder) and CHROMIUM, or exits 77
# (skipped) where Node.js, Chromium or the test's npm packages (npm ci in tests/web) are missing.
HERE=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed"; exit 77; }
CHROMIUM=${CHROMIUM:-$(command -v chromium || command -v chromium-browser)}
[ -n "$CHROMIUM" ] || { echo "SKIP: chromium is not installed"; exit 77; }
[ -f "$HERE/node_modules/puppeteer-core/package.json" ] ||
    { echo "SKIP: the npm packages are not installed (npm ci in tests/web)"; exit 77; }
