// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the journal back, and the summary --stats, --report and the page's panel show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "journal/entry.h"
#include "journal/folded.h"

// Games beyond this many are folded, oldest first, into one line of totals.
constexpr int JOURNAL_KEEP_GAMES = 10000;
// Folding waits until this many more have come, so the file is rewritten seldom.
constexpr int JOURNAL_FOLD_SLACK = 1000;

// Everything the journal's lines held that counts.
struct JournalRead {
    std::vector<JournalEntry> games;  // in the file's order
    std::optional<FoldedLine> folded; // the totals of folded games, where there is a line of them
    int damaged = 0;                  // lines that are no JSON object
    int foreign = 0;                  // JSON objects of another version or another shape
    int truncated = 0;                // a last line cut short (no line break, no whole JSON)
};

// Reads the journal's bytes; every line that is not a game of this version is counted and
// passed over.
JournalRead read_journal_text(const std::string& text);
// Reads the file; a missing file is an empty journal. False when it exists and cannot be read
// (sys_read_file's refusals: a folder, a FIFO, a link that is not followed).
bool read_journal_file(const std::string& path, JournalRead& out);

// The summary of a journal as of the calendar time now: totals and best scores per mode, the
// last games, the characters by how hard they are, the confusions, the progress over time, the
// trend of the last seven days against the time before. One object, the same for the
// terminal, the report and the page.
nlohmann::json journal_summary(const JournalRead& journal, int64_t now);

// The journal's text with the oldest games folded into its line of totals, so that it holds
// keep games; lines that are no games of this version are kept as they are. False (and out
// untouched) when it holds no more than keep + slack games.
bool fold_journal_text(const std::string& text, std::string& out, int keep = JOURNAL_KEEP_GAMES,
                       int slack = JOURNAL_FOLD_SLACK);
// Folds the file in place under its lock when it has grown that far; a cheap look at its size
// first, so a small journal is never read for it. The fold is decided again on what the file
// holds once the lock is taken, so nothing another game appended meanwhile is lost. False when
// a fold was due and could not be made (sys_file_problem says why).
bool fold_journal_file(const std::string& path);

// The weights of a mode's characters for practice games, in the row's order: 2 for a character
// the journal knows nothing of or never saw go wrong quickly, up to 6 more for one whose tries
// went wrong, and 1 or 2 more for a slow one (a median reaction of a second, of a second and a
// half).
std::vector<uint16_t> practice_weights(const JournalRead& journal, int mode);

// The characters of a game mode (1..5) as UTF-8, one a string, in the game's order.
std::vector<std::string> mode_characters(int mode);
