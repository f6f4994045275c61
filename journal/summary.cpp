// SPDX-License-Identifier: GPL-3.0-or-later
// The journal read back, summed up, and folded when it grows long.
#include "journal/summary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "game/state.h"
#include "sys/services.h"

using nlohmann::json;

namespace {

// A folded line: {"version": 1, "folded": {"games": N, "first": ISO, "last": ISO, "modes":
// {"1": {"games", "best", "caught", "missed"}, ...}}, "chars": {as a game's}}, its reaction
// times a sample of the latest.
constexpr size_t FOLDED_REACTIONS = 200;
// How many points of progress a mode gets; more games are averaged in runs.
constexpr size_t PROGRESS_POINTS = 200;
// In seconds, like the start times and now. The trend puts a game that began exactly this long ago
// in the earlier span, since only later starts count as the week.
constexpr int64_t WEEK = 7 * 86400;

// The order of the tests matters: get throws on a value that is no number, and the const [] has no
// defined result for a missing key, so each contains stands before its []. What passes has objects
// under both keys, and the callers index them without asking again.
bool is_folded(const json& j) {
    auto v = j.find("version");
    return v != j.end() && v->is_number_integer() && v->get<int64_t>() == JOURNAL_VERSION &&
           j.contains("folded") && j["folded"].is_object() && j.contains("chars") &&
           j["chars"].is_object();
}

// The folded line's character logs, read as a game's are (by the same reader).
std::map<std::string, CharacterLog> folded_chars(const json& folded) {
    // The reader takes whole games only, so the logs are wrapped in a made-up one. Its zeros and
    // its date go no further: only chars is taken from the result.
    json probe = {{"version", JOURNAL_VERSION},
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
                  {"chars", folded.value("chars", json::object())}};
    auto e = entry_from_json(probe);
    // When the reader refuses the logs the map is empty, and the line then adds nothing to the
    // character totals, while its mode totals are still counted from "folded".
    return e ? e->chars : std::map<std::string, CharacterLog>{};
}

// Takes a copy because nth_element reorders it. For an even count this is the upper of the two
// middle values: 300, 500, 700, 900 gives index 2, so 700. No values give -1, which callers use as
// "not measured".
int median(std::vector<int> v) {
    if (v.empty()) return -1;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

struct CharTotals {
    int shown = 0, caught = 0, missed = 0, wrong = 0;
    std::vector<int> reactions;
    std::map<std::string, int> confused;

    // The log has no count of wrong keys of its own here: wrong is the sum of the confusions, so
    // the two agree however many logs are added.
    void add(const CharacterLog& log) {
        shown += log.shown;
        caught += log.caught;
        missed += log.missed;
        reactions.insert(reactions.end(), log.reactionMs.begin(), log.reactionMs.end());
        for (const auto& [typed, n] : log.confused) {
            confused[typed] += n;
            wrong += n;
        }
    }
    // The share of the tries at this character that went wrong: a visitor taken away, or a
    // wrong key typed while it waited.
    double error_rate() const {
        // With 6 caught, 1 missed and 3 wrong keys the rate is 4 / 10 = 0.4. How often the
        // character was shown plays no part, and a character never tried counts as 0.
        int tries = caught + missed + wrong;
        return tries == 0 ? 0.0 : static_cast<double>(missed + wrong) / tries;
    }
};

// Sums over a stretch of games, from which the averages are worked out only in to_json; score is
// wide so that a long run of games does not overflow it.
struct Span {
    int games = 0, shown = 0, caught = 0;
    long long score = 0;
    std::vector<int> reactions;

    void add(const JournalEntry& e) {
        ++games;
        score += e.score;
        for (const auto& [c, log] : e.chars) {
            shown += log.shown;
            caught += log.caught;
            reactions.insert(reactions.end(), log.reactionMs.begin(), log.reactionMs.end());
        }
    }
    json to_json() const {
        // The factor 1000.0 makes the division a floating one and leaves three decimals: 2 caught
        // of 3 shown is 666.67, rounded to 667, so 0.667. A span without games gives zeros and a
        // median of -1.
        return {{"games", games},
                {"accuracy", shown ? std::round(1000.0 * caught / shown) / 1000 : 0.0},
                {"mean_score", games ? std::round(static_cast<double>(score) / games) : 0.0},
                {"median_ms", median(reactions)}};
    }
};

double rounded(double v) {
    return std::round(v * 1000) / 1000;
}

} // namespace

// Gives the characters in the order of the mode's set, as the UTF-8 strings that key the character
// logs. A mode outside 1 to 5 gives an empty list, which also keeps the index into charSets within
// bounds.
std::vector<std::string> mode_characters(int mode) {
    std::vector<std::string> out;
    if (mode < 1 || mode > 5) return out;
    for (const char* c = charSets[mode - 1].data(); *c; ++c)
        out.push_back(character_utf8(static_cast<uint8_t>(*c)));
    return out;
}

namespace {

// The lines of text from..to (offsets at line starts), read into out.
void read_lines(const std::string& text, size_t from, size_t to, JournalRead& out,
                std::vector<json>& foldedLines) {
    size_t at = from;
    while (at < to) {
        size_t end = text.find('\n', at);
        // Only the text's last line can lack its newline. If that line is unreadable it is counted
        // as truncated, a write that did not finish, and not as damaged.
        bool whole = end != std::string::npos;
        if (!whole) end = text.size();
        std::string_view line(text.data() + at, end - at);
        // Without a newline this steps one past the end of the text, which ends the loop.
        at = end + 1;
        // Blank lines, a lone carriage return among them, are passed over without being counted as
        // anything.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        JournalEntry e;
        switch (read_entry_line(line, e)) {
        case LineKind::GAME:
            out.games.push_back(std::move(e));
            break;
        case LineKind::DAMAGED:
            ++(whole ? out.damaged : out.truncated);
            break;
        case LineKind::OTHER: {
            // Parsed with exceptions off: bad JSON gives a discarded value, which is no object and
            // so counts as foreign.
            json j = json::parse(line.begin(), line.end(), nullptr, false);
            if (j.is_object() && is_folded(j))
                foldedLines.push_back(std::move(j));
            else
                ++out.foreign;
            break;
        }
        }
    }
}

} // namespace

// One weight for each character, in the order of mode_characters, from the folded totals and the
// games together. Games of other modes count too, wherever they share a character.
std::vector<uint16_t> practice_weights(const JournalRead& journal, int mode) {
    std::vector<std::string> set = mode_characters(mode);
    std::map<std::string, CharTotals> chars;
    // Makes an entry for each character of the set before adding, so that add can tell by find
    // what belongs to the mode and drop the rest.
    for (const std::string& c : set) chars[c];
    auto add = [&](const std::map<std::string, CharacterLog>& logs) {
        for (const auto& [c, log] : logs) {
            auto it = chars.find(c);
            if (it != chars.end()) it->second.add(log);
        }
    };
    if (journal.folded.is_object()) add(folded_chars(journal.folded));
    for (const JournalEntry& e : journal.games) add(e.chars);
    std::vector<uint16_t> weights;
    for (const std::string& c : set) {
        const CharTotals& t = chars[c];
        int median_ms = median(t.reactions);
        // From 2 for a character without errors or delay up to 10. An error rate of 0.4 gives
        // lround(2.4) = 2 and a median of 1200 ms gives 1, so 2 + 2 + 1 = 5. The base of 2 keeps
        // known characters in play, and a median of -1 adds nothing.
        int w = 2 + static_cast<int>(std::lround(6 * t.error_rate())) +
                (median_ms >= 1500   ? 2
                 : median_ms >= 1000 ? 1
                                     : 0);
        weights.push_back(static_cast<uint16_t>(w));
    }
    return weights;
}

JournalRead read_journal_text(const std::string& text) {
    // A long journal is read in pieces side by side, each from a line's start.
    size_t pieces = 1;
#ifndef __EMSCRIPTEN__
    constexpr size_t PIECE_BYTES = 1 << 20;
    // A text under 1 MiB divides to 0 and is raised to 1 piece; 2.5 MiB makes 2 where there are
    // threads for them. hardware_concurrency may return 0, and clamp must not get an upper bound
    // below its lower one, hence the max.
    pieces = std::clamp<size_t>(text.size() / PIECE_BYTES, 1,
                                std::max(1u, std::thread::hardware_concurrency()));
#endif
    std::vector<size_t> starts = {0};
    for (size_t p = 1; p < pieces; ++p) {
        // Each even share is moved on to the next line's start, so no line is split between
        // pieces.
        size_t at = text.find('\n', text.size() * p / pieces);
        if (at == std::string::npos) break;
        // A line longer than a share makes two searches find the same newline; the second start is
        // dropped, or the piece would be read twice.
        if (at + 1 > starts.back()) starts.push_back(at + 1);
    }
    starts.push_back(text.size());
    // Sized before the threads start and not resized while they run: each thread writes only its
    // own element, and the text and starts are only read, so no lock is needed.
    std::vector<JournalRead> parts(starts.size() - 1);
    std::vector<std::vector<json>> folded(parts.size());
#ifndef __EMSCRIPTEN__
    std::vector<std::thread> threads;
    for (size_t p = 1; p < parts.size(); ++p)
        threads.emplace_back(
            [&, p] { read_lines(text, starts[p], starts[p + 1], parts[p], folded[p]); });
#endif
    read_lines(text, starts[0], starts[1], parts[0], folded[0]);
#ifndef __EMSCRIPTEN__
    // The parts may be read only after this, and a thread still joinable when destroyed would end
    // the program.
    for (std::thread& t : threads) t.join();
#else
    for (size_t p = 1; p < parts.size(); ++p)
        read_lines(text, starts[p], starts[p + 1], parts[p], folded[p]);
#endif
    // Joined in the order of the pieces, not of the threads' finishing, so the games stay in file
    // order. The recent list, the progress runs and the choice of the first totals line depend on
    // it.
    JournalRead out = std::move(parts[0]);
    for (size_t p = 1; p < parts.size(); ++p) {
        out.games.insert(out.games.end(), std::make_move_iterator(parts[p].games.begin()),
                         std::make_move_iterator(parts[p].games.end()));
        out.damaged += parts[p].damaged;
        out.foreign += parts[p].foreign;
        out.truncated += parts[p].truncated;
    }
    // One line of totals is the rule; a second is not ours.
    for (auto& list : folded)
        for (json& j : list) {
            if (out.folded.is_null())
                out.folded = std::move(j);
            else
                ++out.foreign;
        }
    return out;
}

// A file that is not there is an empty journal and a success; one that exists but cannot be opened
// is a failure, also with out emptied. stat tells the two apart.
bool read_journal_file(const std::string& path, JournalRead& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        struct stat st;
        out = JournalRead{};
        return ::stat(path.c_str(), &st) != 0;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return false;
    out = read_journal_text(bytes.str());
    return true;
}

// Folded totals feed the counts per mode and per character; what needs single games (recent,
// progress, trend) comes from the unfolded ones alone.
json journal_summary(const JournalRead& journal, int64_t now) {
    json modes = json::array();
    struct ModeTotals {
        int games = 0, best = 0, caught = 0, missed = 0;
    } totals[5];
    std::map<std::string, CharTotals> chars;
    // -1 means not known, and goes out as null rather than as a moment before 1970.
    int64_t first = -1, last = -1;
    int games = 0;

    if (journal.folded.is_object()) {
        const json& f = journal.folded["folded"];
        if (f.contains("modes") && f["modes"].is_object())
            for (int m = 1; m <= 5; ++m) {
                auto it = f["modes"].find(std::to_string(m));
                if (it == f["modes"].end() || !it->is_object()) continue;
                ModeTotals& t = totals[m - 1];
                // Negative counts in the line are taken as 0, so they cannot lower the sums of the
                // games still written out.
                t.games += std::max(0, it->value("games", 0));
                t.best = std::max(t.best, it->value("best", 0));
                t.caught += std::max(0, it->value("caught", 0));
                t.missed += std::max(0, it->value("missed", 0));
                // The overall number is built from the modes counted here; the line's own "games"
                // is not read.
                games += std::max(0, it->value("games", 0));
            }
        for (const auto& [c, log] : folded_chars(journal.folded)) chars[c].add(log);
        // An unreadable date becomes -1 again, and the games below then supply the first one.
        if (f.contains("first") && f["first"].is_string())
            first = parse_iso_time(f["first"].get<std::string>()).value_or(-1);
    }

    Span week, earlier;
    // Pointers into journal.games, valid because that vector is not changed while the summary is
    // made.
    std::vector<const JournalEntry*> byMode[5];
    for (const JournalEntry& e : journal.games) {
        // The index relies on each game's mode being 1 to 5.
        ModeTotals& t = totals[e.mode - 1];
        ++t.games;
        t.best = std::max(t.best, e.score);
        t.caught += e.caught;
        t.missed += e.missed;
        ++games;
        for (const auto& [c, log] : e.chars) chars[c].add(log);
        if (first < 0 || e.started < first) first = e.started;
        last = std::max(last, e.started);
        (e.started > now - WEEK ? week : earlier).add(e);
        byMode[e.mode - 1].push_back(&e);
    }
    for (int m = 1; m <= 5; ++m) {
        const ModeTotals& t = totals[m - 1];
        json set = json::array();
        for (const std::string& c : mode_characters(m)) set.push_back(c);
        modes.push_back({{"mode", m},
                         {"games", t.games},
                         {"best", t.best},
                         {"caught", t.caught},
                         {"missed", t.missed},
                         {"characters", set}});
    }

    json recent = json::array();
    // Walks from the newest back. The test compares before it decrements, so the unsigned index is
    // never used after passing 0.
    for (size_t i = journal.games.size(); i-- > 0 && recent.size() < 10;) {
        const JournalEntry& e = journal.games[i];
        recent.push_back({{"started", iso_time(e.started)},
                          {"mode", e.mode},
                          {"score", e.score},
                          {"caught", e.caught},
                          {"missed", e.missed},
                          {"wrong", e.wrong},
                          {"keystrokes_wrong", e.keystrokesWrong},
                          {"seconds", e.seconds},
                          {"ended", e.ended},
                          {"record", e.record},
                          {"practice", e.practice}});
    }

    json charsOut = json::object();
    struct Ranked {
        std::string c;
        double rate;
        int medianMs, shown;
    };
    std::vector<Ranked> ranked;
    struct Confusion {
        std::string expected, typed;
        int count;
    };
    std::vector<Confusion> confusions;
    for (const auto& [c, t] : chars) {
        int med = median(t.reactions);
        charsOut[c] = {{"shown", t.shown},
                       {"caught", t.caught},
                       {"missed", t.missed},
                       {"wrong", t.wrong},
                       {"error_rate", rounded(t.error_rate())},
                       {"median_ms", med}};
        // A character with counts but never shown stays in "chars" and is left out of the ranking.
        if (t.shown > 0) ranked.push_back({c, t.error_rate(), med, t.shown});
        for (const auto& [typed, n] : t.confused) confusions.push_back({c, typed, n});
    }
    // The hardest: most often wrong, and among equals the slowest; a character seen only once
    // or twice says little, so those come after the rest.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        bool aFew = a.shown < 3, bFew = b.shown < 3;
        // When just one of the two was shown fewer than 3 times, the other goes first, whatever
        // the rates.
        if (aFew != bFew) return bFew;
        if (a.rate != b.rate) return a.rate > b.rate;
        // An unmeasured median of -1 sorts after the measured ones. The last test, on the
        // character itself, never ties, so the same journal gives the same order each time.
        if (a.medianMs != b.medianMs) return a.medianMs > b.medianMs;
        return a.c < b.c;
    });
    json hardest = json::array();
    // The order was made with the exact rates and only the output is rounded, so neighbours may
    // show equal rates and still not be tied.
    for (size_t i = 0; i < ranked.size() && i < 10; ++i)
        hardest.push_back({{"char", ranked[i].c},
                           {"error_rate", rounded(ranked[i].rate)},
                           {"median_ms", ranked[i].medianMs},
                           {"shown", ranked[i].shown}});
    std::sort(confusions.begin(), confusions.end(), [](const Confusion& a, const Confusion& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.expected != b.expected ? a.expected < b.expected : a.typed < b.typed;
    });
    json confusionsOut = json::array();
    for (size_t i = 0; i < confusions.size() && i < 20; ++i)
        confusionsOut.push_back({{"expected", confusions[i].expected},
                                 {"typed", confusions[i].typed},
                                 {"count", confusions[i].count}});

    // Progress: each mode's games in order, runs of them averaged when there are many.
    json progress = json::array();
    for (int m = 1; m <= 5; ++m) {
        const auto& list = byMode[m - 1];
        // Rounded up, so the points never exceed PROGRESS_POINTS: 200 games give runs of 1, 201
        // give runs of 2 and 101 points, 450 give runs of 3 and 150 points. An empty mode gives 0,
        // but then the loop below does not start.
        size_t run = (list.size() + PROGRESS_POINTS - 1) / PROGRESS_POINTS;
        for (size_t from = 0; from < list.size(); from += run) {
            size_t to = std::min(list.size(), from + run);
            long long score = 0;
            std::vector<int> reactions;
            for (size_t i = from; i < to; ++i) {
                score += list[i]->score;
                for (const auto& [c, log] : list[i]->chars)
                    reactions.insert(reactions.end(), log.reactionMs.begin(), log.reactionMs.end());
            }
            // A point carries the time of its run's last game and a median over the run's pooled
            // reactions, not a mean of medians. The last run may be shorter, so the divisor is its
            // real length.
            progress.push_back(
                {{"started", iso_time(list[to - 1]->started)},
                 {"mode", m},
                 {"score", std::round(static_cast<double>(score) / static_cast<double>(to - from))},
                 {"median_ms", median(reactions)},
                 {"games", to - from}});
        }
    }

    return {{"version", JOURNAL_VERSION},
            {"now", iso_time(now)},
            {"games", games},
            {"skipped",
             {{"damaged", journal.damaged},
              {"foreign", journal.foreign},
              {"truncated", journal.truncated}}},
            {"first", first < 0 ? json() : json(iso_time(first))},
            {"last", last < 0 ? json() : json(iso_time(last))},
            {"modes", modes},
            {"recent", recent},
            {"chars", charsOut},
            {"hardest", hardest},
            {"confusions", confusionsOut},
            {"progress", progress},
            {"trend", {{"week", week.to_json()}, {"earlier", earlier.to_json()}}}};
}

// Returns false with out untouched when there is too little to fold. text and out must be
// different strings: the lines are views into text and are still copied from after out is
// assigned.
bool fold_journal_text(const std::string& text, std::string& out) {
    // Which lines are games, and which one is the line of totals.
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
    }
    // Kept in step: gamesRead[k] was read from line gameLines[k], and the line numbers ascend.
    std::vector<size_t> gameLines;
    std::vector<JournalEntry> gamesRead;
    long foldedAt = -1;
    json folded;
    for (size_t i = 0; i < lines.size(); ++i) {
        JournalEntry e;
        LineKind kind = read_entry_line(lines[i], e);
        if (kind == LineKind::GAME) {
            gameLines.push_back(i);
            gamesRead.push_back(std::move(e));
        } else if (kind == LineKind::OTHER && foldedAt < 0) {
            json j = json::parse(lines[i].begin(), lines[i].end(), nullptr, false);
            if (j.is_object() && is_folded(j)) {
                foldedAt = static_cast<long>(i);
                folded = std::move(j);
            }
        }
    }
    // The slack spaces the rewrites out: a fold happens only past it and then goes down to
    // JOURNAL_KEEP_GAMES, so the next needs the whole slack to fill again.
    constexpr size_t FOLD_PAST = JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK;
    if (gameLines.size() <= FOLD_PAST) return false;
    // The games nearest the file's start are folded. The test above keeps this subtraction from
    // wrapping.
    size_t fold = gameLines.size() - JOURNAL_KEEP_GAMES;

    json totals = folded.is_object() ? folded["folded"] : json::object();
    if (!totals.contains("modes") || !totals["modes"].is_object()) totals["modes"] = json::object();
    std::map<std::string, CharacterLog> chars =
        folded.is_object() ? folded_chars(folded) : std::map<std::string, CharacterLog>{};
    int count = totals.value("games", 0);
    for (size_t k = 0; k < fold; ++k) {
        const JournalEntry& e = gamesRead[k];
        // A mode met for the first time is created here as null, and the next line turns it into
        // zeros.
        json& m = totals["modes"][std::to_string(e.mode)];
        if (!m.is_object()) m = {{"games", 0}, {"best", 0}, {"caught", 0}, {"missed", 0}};
        m["games"] = m.value("games", 0) + 1;
        m["best"] = std::max(m.value("best", 0), e.score);
        m["caught"] = m.value("caught", 0) + e.caught;
        m["missed"] = m.value("missed", 0) + e.missed;
        ++count;
        // Set once, so an earlier fold's first date survives, while last is overwritten by each
        // game and ends as that of the last one folded.
        if (!totals.contains("first") || !totals["first"].is_string())
            totals["first"] = iso_time(e.started);
        totals["last"] = iso_time(e.started);
        for (const auto& [c, log] : e.chars) {
            CharacterLog& t = chars[c];
            t.shown += log.shown;
            t.caught += log.caught;
            t.missed += log.missed;
            t.reactionMs.insert(t.reactionMs.end(), log.reactionMs.begin(), log.reactionMs.end());
            // Drops from the front, where the older times are: 200 kept ones and 5 new make 205,
            // and the oldest 5 go.
            if (t.reactionMs.size() > FOLDED_REACTIONS)
                t.reactionMs.erase(t.reactionMs.begin(),
                                   t.reactionMs.end() -
                                       static_cast<std::ptrdiff_t>(FOLDED_REACTIONS));
            for (const auto& [typed, n] : log.confused) t.confused[typed] += n;
        }
    }
    totals["games"] = count;
    // The reverse of folded_chars: the logs ride in an otherwise default game, so that the game's
    // own writer gives them the form its reader takes.
    JournalEntry carrier;
    carrier.chars = std::move(chars);
    json charsJson = json(carrier)["chars"];
    // Indent -1 keeps the totals on one line, as a journal read by lines needs, and replace writes
    // a substitute for bad UTF-8 where dump would throw.
    std::string foldedLine =
        json{{"version", JOURNAL_VERSION}, {"folded", totals}, {"chars", charsJson}}.dump(
            -1, ' ', false, json::error_handler_t::replace);

    // The totals first, then every line kept in its place: what is not a game of ours stays.
    out = foldedLine + "\n";
    size_t k = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The old totals are already summed into the new line; kept, they would be a second one.
        if (static_cast<long>(i) == foldedAt) continue;
        if (k < fold && gameLines[k] == i) {
            ++k;
            continue;
        }
        if (lines[i].empty()) continue;
        out.append(lines[i]);
        // A last line that had no newline gets one here.
        out += '\n';
    }
    return true;
}

void fold_journal_file(const std::string& path) {
    struct stat st;
    // The smallest games take some 200 bytes: a journal below this cannot hold enough.
    constexpr off_t LOOK_FROM = off_t{200} * (JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK);
    // A cheap look at the size spares reading a short journal each time. It is only an estimate;
    // the games are counted in fold_journal_text.
    if (::stat(path.c_str(), &st) != 0 || st.st_size < LOOK_FROM) return;
    sys_rewrite_file(path.c_str(), [](const std::string& old, std::string& out) {
        return fold_journal_text(old, out);
    });
}
