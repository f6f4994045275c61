#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The page for every hand in headless Chromium (access_in_browser.mjs): the keyboard, the
# screen reader's log, axe-core, the phone, even rows. Exits 77 (skipped) where Node.js,
# Chromium or the test's npm packages (npm ci in tests/web) are missing.
#
#   access_in_browser.sh WEB_DIR HOST_DIR [SCREENSHOT_DIR]
. "$(dirname "$0")/browser_env.sh"
set -- --web "$(realpath "$1")" --host "$(realpath "$2")" --fixture "$HERE/journal_fixture.jsonl" \
    --chromium "$CHROMIUM" ${3:+--screenshots "$3"}
exec node "$HERE/access_in_browser.mjs" "$@"
