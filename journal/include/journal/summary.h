// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the journal back, and the summary --stats, --report and the page's panel show.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "journal/entry.h"
#include "journal/folded.h"
#include "sys/services.h"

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

// The summary's records, as --stats --json, the report and the page's panel read them. Their
// members are named as the summary's keys, which the type macros write from the names.
struct ModeSummary {
    int mode = 0;
    int64_t games = 0, best = 0, caught = 0, missed = 0;
    std::vector<std::string> characters; // the mode's, in the game's order
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ModeSummary, mode, games, best, caught, missed, characters)
struct RecentGame {
    std::string started;
    int mode = 0, score = 0, caught = 0, missed = 0, wrong = 0, keystrokes_wrong = 0, seconds = 0;
    std::string ended;
    bool record = false, practice = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RecentGame, started, mode, score, caught, missed, wrong,
                                   keystrokes_wrong, seconds, ended, record, practice)
struct CharSummary {
    int64_t shown = 0, caught = 0, missed = 0, wrong = 0;
    double error_rate = 0;
    int median_ms = -1; // -1: never let in
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CharSummary, shown, caught, missed, wrong, error_rate, median_ms)
// One of the hardest characters (its key "char" is no name a member can have).
struct HardChar {
    std::string character;
    double error_rate = 0;
    int median_ms = -1;
    int64_t shown = 0;
};
void to_json(nlohmann::json& j, const HardChar& h);
struct Confusion {
    std::string expected, typed;
    int64_t count = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Confusion, expected, typed, count)
// A run of a mode's games in order, averaged.
struct ProgressPoint {
    std::string started; // the run's last game's
    int mode = 0;
    double score = 0;
    int median_ms = -1;
    size_t games = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ProgressPoint, started, mode, score, median_ms, games)
struct SpanSummary {
    int64_t games = 0;
    double accuracy = 0, mean_score = 0;
    int median_ms = -1;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SpanSummary, games, accuracy, mean_score, median_ms)
struct Trend {
    SpanSummary week, earlier; // the last seven days, and the time before
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Trend, week, earlier)
struct Skipped {
    int damaged = 0, foreign = 0, truncated = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Skipped, damaged, foreign, truncated)
struct JournalSummary {
    int version = JOURNAL_VERSION;
    std::string now;
    int64_t games = 0;
    Skipped skipped;
    std::string first, last; // "" for none (null in the JSON)
    std::vector<ModeSummary> modes;
    std::vector<RecentGame> recent; // the newest first
    std::map<std::string, CharSummary> chars;
    std::vector<HardChar> hardest;
    std::vector<Confusion> confusions;
    std::vector<ProgressPoint> progress;
    Trend trend;
};
void to_json(nlohmann::json& j, const JournalSummary& s);

// The summary of a journal as of the calendar time now: totals and best scores per mode, the
// last games, the characters by how hard they are, the confusions, the progress over time, the
// trend of the last seven days against the time before. One object, the same for the
// terminal, the report and the page.
JournalSummary summarize_journal(const JournalRead& journal, int64_t now);
// The same as JSON, with the report's figures (add_report_figures).
nlohmann::json journal_summary(const JournalRead& journal, int64_t now);
// Adds the figures of the report a parent reads to a summary: "days", each local day's games of
// each mode (correct characters per minute of play, the share of visitors let in, the middle
// reaction time; null where there is none); "keys", each character this week and before; and
// "week", what the opening sentences tell: the week's games and share let in against before,
// its best and its hardest characters.
void add_report_figures(nlohmann::json& summary, const JournalRead& journal, int64_t now);

// The names the journal's games were kept under, sorted (games without a name have none).
std::vector<std::string> journal_players(const JournalRead& journal);
// The games of one player: "" for those kept without a name, with the folded games (which
// kept no names).
JournalRead games_of_player(const JournalRead& journal, const std::string& player);
// The summary as the programs show it: of player's games alone, with "player" set to the name;
// or, with "", of all the games, and where the journal names players, each player's summary
// apart in "players" (the games without a name last, their "player" null).
nlohmann::json player_summary(const JournalRead& journal, int64_t now, const std::string& player);

// The journal's text with the oldest games folded into its line of totals, so that it holds
// keep games; lines that are no games of this version are kept as they are. False (and out
// untouched) when it holds no more than keep + slack games.
bool fold_journal_text(const std::string& text, std::string& out, int keep = JOURNAL_KEEP_GAMES,
                       int slack = JOURNAL_FOLD_SLACK);
// The same fold of a file read through reread (as often as it needs) and written through write
// a piece at a time, in the memory of a game whatever the file's length. False when no fold
// is due or a read or a write failed.
bool fold_journal_pieces(const FileReread& reread, const FilePiece& write,
                         int keep = JOURNAL_KEEP_GAMES, int slack = JOURNAL_FOLD_SLACK);
// Folds the file in place under its lock when it has grown that far; a cheap look at its size
// first, so a small journal is never read for it. The fold is decided again on what the file
// holds once the lock is taken, so nothing another game appended meanwhile is lost. False when
// a fold was due and could not be made (sys_file_problem says why).
bool fold_journal_file(const std::string& path);

// The share of a practice game's draws the three hardest characters come in together, at least:
// over a third, so that even a game's few draws seldom give them less than 30%.
constexpr int PRACTICE_HARD_PERCENT = 36;

// The weights of a mode's characters for practice games, in the row's order: 2 for a character
// the journal knows nothing of or never saw go wrong quickly, up to 6 more for one whose tries
// went wrong, and 1 or 2 more for a slow one (a median reaction of a second, of a second and a
// half). The three hardest (of those whose tries went wrong, by the smoothed error rate) are
// then raised together to PRACTICE_HARD_PERCENT of the draws.
std::vector<uint16_t> practice_weights(const JournalRead& journal, int mode);

// The characters of a game mode (1..5) as UTF-8, one a string, in the game's order.
std::vector<std::string> mode_characters(int mode);
