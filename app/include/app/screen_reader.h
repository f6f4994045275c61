// SPDX-License-Identifier: GPL-3.0-or-later
// The page's screen reader: what the screen says, told to the page's log.
#pragma once

// From now on, each screen's text and the game's short lines go to the page's log; whoever
// listened to the game before (the journal, the sound) goes on hearing its events.
void speak_screens();
