#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in an X session of its own, for the Windows programs under Wine whose test
# needs windows: Wine shows them on $DISPLAY. Its status is the command's.
set -u
# shellcheck source=../window/x_session.sh
source "$(dirname "$0")/../window/x_session.sh"
x_need Xvfb
# Wine's desktop belongs to its server and stays on the display it was started on: the tests
# that show windows have a prefix of their own (KTOTAM_WINEPREFIX), one at a time, and its
# server is ended before and after, while the display is there.
wine_end() { [ -n "${KTOTAM_WINEPREFIX:-}" ] && WINEPREFIX=$KTOTAM_WINEPREFIX wineserver -k 2>/dev/null; }
trap 'wine_end; x_cleanup' EXIT
wine_end
x_start
"$@"
status=$?
exit "$status"
