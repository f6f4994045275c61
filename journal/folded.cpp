// SPDX-License-Identifier: GPL-3.0-or-later
// The line of totals written and read back. Its keys are spelled once, by the records' type
// macros: the reader checks a line against the JSON of a default record before taking it.
#include "journal/folded.h"

using nlohmann::json;

namespace {

// The line's own keys around the records; the records' keys are their members' names.
constexpr const char* VERSION = "version";
constexpr const char* TOTALS = "folded";
constexpr const char* CHARS = "chars";

// Whether v has the shape of shape (the JSON of a default record): every key of an object
// there, each of the same kind, numbers whole and not negative (and made no larger than
// COUNT_MAX). An object of no keys in the shape is a map: each of v's values must then have
// the shape item.
bool fits(json& v, const json& shape, const json& item) {
    switch (shape.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        if (v.is_number_unsigned()) {
            v = std::min<uint64_t>(v.get<uint64_t>(), COUNT_MAX);
            return true;
        }
        return v.is_number_integer() && v.get<int64_t>() >= 0;
    case json::value_t::string:
        return v.is_string();
    case json::value_t::object:
        if (!v.is_object()) return false;
        if (shape.empty()) {
            for (auto& [key, value] : v.items())
                if (!fits(value, item, json())) return false;
            return true;
        }
        for (const auto& [key, kind] : shape.items()) {
            auto it = v.find(key);
            if (it == v.end() || !fits(*it, kind, item)) return false;
        }
        return true;
    default:
        return false;
    }
}

bool is_date(const std::string& text) {
    return parse_iso_time(text).has_value();
}

} // namespace

namespace {

// A character's log added to its totals: the counts summed, the latest reaction times kept.
void fold_log(CharacterLog& into, const CharacterLog& log) {
    count_add(into.shown, log.shown);
    count_add(into.caught, log.caught);
    count_add(into.missed, log.missed);
    std::vector<int>& times = into.reactionMs;
    times.insert(times.end(), log.reactionMs.begin(), log.reactionMs.end());
    if (times.size() > FOLDED_REACTIONS)
        times.erase(times.begin(), times.end() - static_cast<std::ptrdiff_t>(FOLDED_REACTIONS));
    for (const auto& [typed, n] : log.confused) count_add(into.confused[typed], n);
}

void fold_mode(FoldedMode& into, const FoldedMode& m) {
    count_add(into.games, m.games);
    into.best = std::max(into.best, m.best);
    count_add(into.caught, m.caught);
    count_add(into.missed, m.missed);
}

} // namespace

void fold_game(FoldedLine& into, const JournalEntry& e) {
    FoldedTotals& totals = into.folded;
    fold_mode(totals.modes[std::to_string(e.mode)], {1, e.score, e.caught, e.missed});
    count_add(totals.games, 1);
    if (totals.first.empty()) totals.first = iso_time(e.started);
    totals.last = iso_time(e.started);
    for (const auto& [c, log] : e.chars) fold_log(into.chars[c], log);
}

void fold_totals(FoldedLine& into, const FoldedLine& later) {
    FoldedTotals& totals = into.folded;
    for (const auto& [mode, m] : later.folded.modes) fold_mode(totals.modes[mode], m);
    count_add(totals.games, later.folded.games);
    if (totals.first.empty()) totals.first = later.folded.first;
    if (!later.folded.last.empty()) totals.last = later.folded.last;
    for (const auto& [c, log] : later.chars) fold_log(into.chars[c], log);
}

std::string folded_line(const FoldedLine& line) {
    JournalEntry carrier;
    carrier.chars = line.chars;
    json j = {
        {"version", JOURNAL_VERSION}, {"folded", line.folded}, {"chars", json(carrier)["chars"]}};
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<FoldedLine> folded_from_json(const json& j) {
    if (!j.is_object()) return std::nullopt;
    auto version = j.find(VERSION);
    auto folded = j.find(TOTALS);
    auto chars = j.find(CHARS);
    if (version == j.end() || !version->is_number_integer() ||
        version->get<int64_t>() != JOURNAL_VERSION || folded == j.end() || chars == j.end() ||
        !chars->is_object())
        return std::nullopt;
    json totals = *folded;
    if (!fits(totals, json(FoldedTotals{}), json(FoldedMode{}))) return std::nullopt;
    FoldedLine line;
    line.folded = totals.get<FoldedTotals>();
    if (!is_date(line.folded.first) || !is_date(line.folded.last)) return std::nullopt;
    for (const auto& [mode, m] : line.folded.modes)
        if (mode.size() != 1 || mode[0] < '1' || mode[0] > '5') return std::nullopt;
    // The character logs are a game's: read by the same reader, in a game of no other content.
    json probe = {{VERSION, JOURNAL_VERSION},
                  {"started", "1970-01-01T00:00:00Z"},
                  {"seconds", 0},
                  {"mode", 1},
                  {"caught", 0},
                  {"missed", 0},
                  {"wrong", 0},
                  {"keystrokes_wrong", 0},
                  {"score", 0},
                  {"record", false},
                  {"ended", "won"},
                  {CHARS, *chars}};
    auto e = entry_from_json(probe, true);
    if (!e) return std::nullopt;
    line.chars = std::move(e->chars);
    return line;
}
