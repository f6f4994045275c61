// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's line of totals: the games folded out of it, as typed records, its line of JSON
// written and read back, and the saturating counts every reader of the journal sums with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "journal/entry.h"

// The largest count the journal's readers hold: the largest whole number a browser's JSON
// reads exactly. Sums stop there instead of overflowing.
constexpr int64_t COUNT_MAX = 9007199254740991;

// a + b for two counts 0..COUNT_MAX, at most COUNT_MAX.
constexpr int64_t count_sum(int64_t a, int64_t b) {
    return std::min(COUNT_MAX, a + b);
}
inline void count_add(int64_t& total, int64_t n) {
    total = count_sum(total, n);
}

// One mode's folded games.
struct FoldedMode {
    int64_t games = 0, best = 0, caught = 0, missed = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FoldedMode, games, best, caught, missed)

// The totals of all the folded games: how many, the first and the last one's start (ISO 8601),
// and each mode's, by the mode's number ("1".."5").
struct FoldedTotals {
    int64_t games = 0;
    std::string first, last;
    std::map<std::string, FoldedMode> modes;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FoldedTotals, games, first, last, modes)

// The line of totals: {"version": 1, "folded": FoldedTotals, "chars": {as a game's}}, each
// character's reaction times a sample of the latest FOLDED_REACTIONS.
struct FoldedLine {
    FoldedTotals folded;
    std::map<std::string, CharacterLog> chars;
};
constexpr size_t FOLDED_REACTIONS = 200;

// Adds a game to the totals, as the fold does with each game it takes out of the journal.
void fold_game(FoldedLine& into, const JournalEntry& game);
// Adds totals made later (of games that came after those of into) to into.
void fold_totals(FoldedLine& into, const FoldedLine& later);

// The line of JSON, without the line break.
std::string folded_line(const FoldedLine& line);
// A line of totals of this version read back; nullopt for any other JSON (another version, a
// field missing or of the wrong kind, a negative count, a date that is none). Counts past
// COUNT_MAX are read as COUNT_MAX. Never throws.
std::optional<FoldedLine> folded_from_json(const nlohmann::json& j);
