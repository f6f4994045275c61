// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's journal options do: ktotam --stats [--json] and ktotam --report FILE.
#pragma once

#include <string>

// The program's translation of its messages (gettext, or the table built in on Windows), which
// the journal's messages go through as well. Until one is given they stay English.
using JournalTranslation = const char* (*)(const char* message);
void journal_use_translation(JournalTranslation translate);

// Prints the summary of the journal at path (player_summary: the player's games, or "" for
// every player's apart): as text in the locale's language, or as the summary's JSON. 0 when
// done, 1 when the journal cannot be read.
int journal_print_stats(const std::string& path, bool asJson, const std::string& player = "");
// Writes the report page of the journal at path (the player's, as for --stats) to file. 0 when
// done, 1 when the journal cannot be read or the page cannot be written.
int journal_write_report(const std::string& path, const std::string& file,
                         const std::string& player = "");
