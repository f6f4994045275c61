#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The page's sound in headless Chromium (sound_in_browser.mjs). Exits 77 (skipped) where
# Node.js, Chromium or the test's npm packages (npm ci in tests/web) are missing.
#
#   sound_in_browser.sh WEB_DIR
. "$(dirname "$0")/browser_env.sh"
exec node "$HERE/sound_in_browser.mjs" --web "$(realpath "$1")" --chromium "$CHROMIUM"
