#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The helpers on the page in headless Chromium (hints_in_browser.mjs); exits 77 (skipped) where
# Node.js, Chromium or the test's npm packages are missing.
#
#   hints_in_browser.sh WEB_DIR [SCREENSHOT_DIR]
. "$(dirname "$0")/browser_env.sh"
set -- --web "$(realpath "$1")" --chromium "$CHROMIUM" ${2:+--screenshots "$(realpath "$2")"}
exec node "$HERE/hints_in_browser.mjs" "$@"
