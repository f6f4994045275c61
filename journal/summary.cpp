// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of the journal that --stats, --report and the page's panel show.
#include "journal/summary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "totals.h"

using nlohmann::json;

namespace {

// How many points of progress a mode gets; more games are averaged in runs.
constexpr size_t PROGRESS_POINTS = 200;
// In seconds, 604800, as the clock and the start times are. The comparison below is strict, so a
// game exactly that old already counts as earlier.
constexpr int64_t WEEK = 7 * 86400;

// The games of a stretch of time, summed.
struct Span {
    int64_t games = 0, shown = 0, caught = 0;
    int64_t score = 0;
    // Every single reaction is kept until the end, because the median of a stretch cannot be
    // worked out from the medians of its games.
    std::vector<int> reactions;

    // Shown and caught are summed from the character logs, not from the game's own totals, so the
    // accuracy is the share of shown characters that were caught.
    void add(const JournalEntry& e) {
        count_add(games, 1);
        count_add(score, e.score);
        for (const auto& [c, log] : e.chars) {
            count_add(shown, log.shown);
            count_add(caught, log.caught);
            reactions.insert(reactions.end(), log.reactionMs.begin(), log.reactionMs.end());
        }
    }
    SpanSummary summary() const {
        auto ratio = [](int64_t a, int64_t b) {
            return static_cast<double>(a) / static_cast<double>(b);
        };
        // Both divisions are guarded, so an empty stretch gives zeros and a median of -1. The
        // accuracy keeps three decimals: 2 caught of 3 is 0.667. The mean score is rounded to a
        // whole number.
        return {games, shown ? std::round(1000.0 * ratio(caught, shown)) / 1000 : 0.0,
                games ? std::round(ratio(score, games)) : 0.0, median(reactions)};
    }
};

double rounded(double v) {
    // Keeps three decimals: 0.66667 becomes 667 / 1000 = 0.667.
    return std::round(v * 1000) / 1000;
}

} // namespace

// The json library finds these to_json functions by the argument's type. The keys are what
// stats_text looks up, so renaming one here means renaming it there.
void to_json(json& j, const HardChar& h) {
    j = {{"char", h.character},
         {"error_rate", h.error_rate},
         {"median_ms", h.median_ms},
         {"shown", h.shown}};
}

// An unknown first or last time is an empty string in the struct and becomes null in the JSON.
void to_json(json& j, const JournalSummary& s) {
    j = {{"version", s.version},
         {"now", s.now},
         {"games", s.games},
         {"skipped", s.skipped},
         {"first", s.first.empty() ? json() : json(s.first)},
         {"last", s.last.empty() ? json() : json(s.last)},
         {"modes", s.modes},
         {"recent", s.recent},
         {"chars", s.chars},
         {"hardest", s.hardest},
         {"confusions", s.confusions},
         {"progress", s.progress},
         {"trend", s.trend}};
}

json journal_summary(const JournalRead& journal, int64_t now) {
    // The assignment converts the struct through to_json, so add_report_figures receives an object
    // that already holds the whole summary.
    json j = summarize_journal(journal, now);
    add_report_figures(j, journal, now);
    return j;
}

// Games come in two forms: folded ones, of which only sums remain, and those still kept one by
// one. The counts by mode and by character take both; the recent games, the progress and the trend
// need single games and so leave the folded ones out.
JournalSummary summarize_journal(const JournalRead& journal, int64_t now) {
    JournalSummary out;
    out.now = iso_time(now);
    out.skipped = {journal.damaged, journal.foreign, journal.truncated};
    FoldedMode totals[5];
    // By the character; in no order, as every list made of it is sorted on its own.
    std::unordered_map<std::string, CharTotals> chars;
    // -1 means no time known yet.
    int64_t first = -1, last = -1;
    int64_t games = 0;

    if (journal.folded) {
        const FoldedTotals& f = journal.folded->folded;
        for (const auto& [mode, m] : f.modes) {
            // The folded modes are keyed by text, the digit of the mode: "3" gives index 2. The
            // index is not checked here, so a key must start with 1 to 5.
            FoldedMode& t = totals[mode[0] - '1'];
            count_add(t.games, m.games);
            t.best = std::max(t.best, m.best);
            count_add(t.caught, m.caught);
            count_add(t.missed, m.missed);
            count_add(games, m.games);
        }
        for (const auto& [c, log] : journal.folded->chars) chars[c].add(log);
        // A time that does not parse leaves -1, and the first of the single games then sets it.
        first = parse_iso_time(f.first).value_or(-1);
    }

    Span week, earlier;
    // Pointers into journal.games, which stays unchanged for the whole call; the games are not
    // copied.
    std::vector<const JournalEntry*> byMode[5];
    for (const JournalEntry& e : journal.games) {
        FoldedMode& t = totals[e.mode - 1];
        count_add(t.games, 1);
        t.best = std::max<int64_t>(t.best, e.score);
        count_add(t.caught, e.caught);
        count_add(t.missed, e.missed);
        count_add(games, 1);
        for (const auto& [c, log] : e.chars) chars[c].add(log);
        // Compared game by game, so the earliest and latest are right even if the journal is not
        // in order of time.
        if (first < 0 || e.started < first) first = e.started;
        last = std::max(last, e.started);
        (e.started > now - WEEK ? week : earlier).add(e);
        byMode[e.mode - 1].push_back(&e);
    }
    for (int m = 1; m <= 5; ++m) {
        const FoldedMode& t = totals[m - 1];
        out.modes.push_back({m, t.games, t.best, t.caught, t.missed, mode_characters(m)});
    }

    // Takes the last ten games of the list, latest first. The test comes before the decrement, so
    // three games give the indexes 2, 1, 0 and an empty list gives none.
    for (size_t i = journal.games.size(); i-- > 0 && out.recent.size() < 10;) {
        const JournalEntry& e = journal.games[i];
        out.recent.push_back({iso_time(e.started), e.mode, e.score, e.caught, e.missed, e.wrong,
                              e.keystrokesWrong, e.seconds, e.ended, e.record, e.practice});
    }

    // Carries both rates unrounded: the smoothed one decides the order, the plain one is what gets
    // reported.
    struct Ranked {
        std::string c;
        double rate, smoothed;
        int medianMs;
        int64_t shown;
    };
    std::vector<Ranked> ranked;
    std::vector<Confusion> confusions;
    for (auto& [c, t] : chars) {
        // The move empties t.reactions, which is why the loop takes its elements by non-const
        // reference. The rates below use only the counts and are not affected.
        int med = median(std::move(t.reactions));
        out.chars[c] = {t.shown, t.caught, t.missed, t.wrong, rounded(t.error_rate()), med};
        // A character never gone wrong is no hard one, however few its tries.
        if (t.error_rate() > 0)
            ranked.push_back({c, t.error_rate(), t.smoothed_error_rate(), med, t.shown});
        for (const auto& [typed, n] : t.confused) confusions.push_back({c, typed, n});
    }
    // The hardest: by the smoothed share of wrong tries, so that one failure in one try ranks
    // above one in thirty, and among equals the slowest.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        // One failure in one try gives (1 + 1) / (1 + 2) = 0.67, one in thirty gives 2 / 32 =
        // 0.06, and ten in ten give 11 / 12 = 0.92, above both.
        if (a.smoothed != b.smoothed) return a.smoothed > b.smoothed;
        if (a.medianMs != b.medianMs) return a.medianMs > b.medianMs;
        // The character settles the last ties; without it the order would hang on the hash map's
        // iteration.
        return a.c < b.c;
    });
    for (size_t i = 0; i < ranked.size() && i < 10; ++i)
        out.hardest.push_back(
            {ranked[i].c, rounded(ranked[i].rate), ranked[i].medianMs, ranked[i].shown});
    std::sort(confusions.begin(), confusions.end(), [](const Confusion& a, const Confusion& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.expected != b.expected ? a.expected < b.expected : a.typed < b.typed;
    });
    // Cut only after sorting, so the twenty most frequent pairs remain.
    if (confusions.size() > 20) confusions.resize(20);
    out.confusions = std::move(confusions);

    // Progress: each mode's games in order, runs of them averaged when there are many.
    for (int m = 1; m <= 5; ++m) {
        const auto& list = byMode[m - 1];
        // Division rounded up, so that at most 200 points come out: 200 games give runs of 1, 450
        // give (450 + 199) / 200 = 3 and so 150 points. No games give a run of 0, but then the
        // loop below does not start.
        size_t run = (list.size() + PROGRESS_POINTS - 1) / PROGRESS_POINTS;
        for (size_t from = 0; from < list.size(); from += run) {
            // The last run may be shorter than the others, so the mean below divides by to - from
            // and not by run.
            size_t to = std::min(list.size(), from + run);
            int64_t score = 0;
            std::vector<int> reactions;
            for (size_t i = from; i < to; ++i) {
                score += list[i]->score;
                for (const auto& [c, log] : list[i]->chars)
                    reactions.insert(reactions.end(), log.reactionMs.begin(), log.reactionMs.end());
            }
            // A point carries the time of the last game in its run.
            out.progress.push_back(
                {iso_time(list[to - 1]->started), m,
                 std::round(static_cast<double>(score) / static_cast<double>(to - from)),
                 median(std::move(reactions)), to - from});
        }
    }

    out.games = games;
    if (first >= 0) out.first = iso_time(first);
    if (last >= 0) out.last = iso_time(last);
    out.trend = {week.summary(), earlier.summary()};
    return out;
}
