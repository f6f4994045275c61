// SPDX-License-Identifier: GPL-3.0-or-later
// How the programs wire the practice journal to the game: the game tells its observer, the
// journal listens, and only a program's main puts the two together.
#pragma once

#include <string>

#include "app/options.h"

// The journal file beside the record file: looking the art files up first tells where that is.
std::string journal_place();
// Keeps the journal of every game from now on at place (folded now), or, with "", beside the
// record file as the first game finds it; as practice games where the options ask.
void keep_journal(const Options& options, const std::string& place);
// Answers --stats [--json] or --report FILE; the program's exit status.
int answer_journal_request(const Options& options);
