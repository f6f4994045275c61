// SPDX-License-Identifier: GPL-3.0-or-later
// The journal line the kill test's appends add: the same for the helper that appends and for
// the test that checks what the journal may hold afterwards.
#pragma once

#include <string>

#include "journal/entry.h"

// A game's line, with a line break, that differs from seed to seed.
inline std::string line_of(int seed) {
    JournalEntry e;
    e.started = 1766655000 + seed;
    e.mode = 1 + seed % 5;
    e.score = seed % 1000;
    e.ended = "won";
    e.chars["а"] = CharacterLog{3, 2, 1, {400, 500}, {{"б", seed % 7}}};
    return entry_line(e) + "\n";
}
