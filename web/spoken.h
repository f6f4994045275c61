// SPDX-License-Identifier: GPL-3.0-or-later
// The page's screen reader: what the screen says, told to the page's log (web/spoken.cpp).
#pragma once

// From now on, each screen's text and the game's short lines go to the page's log; the
// journal, already listening, goes on hearing the game's events. Call after journal_start.
void speak_screens();
