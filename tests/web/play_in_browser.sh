#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the web version in headless Chromium (play_in_browser.mjs, which names its arguments).
# Exits 77 (skipped) where Node.js, Chromium or the test's npm packages are missing; the
# packages are installed with `npm ci` in tests/web.
. "$(dirname "$0")/browser_env.sh"
exec node "$HERE/play_in_browser.mjs" --chromium "$CHROMIUM" "$@"
