// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of the journal that --stats, --report and the page's panel show.
#include "journal/summary.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "totals.h"

using nlohmann::json;

namespace {

// How many points of progress a mode gets; more games are averaged in runs.
constexpr size_t PROGRESS_POINTS = 200;
constexpr int64_t WEEK = 7 * 86400;

// The games of a stretch of time, summed.
struct Span {
    int64_t games = 0, shown = 0, caught = 0;
    int64_t score = 0;
    std::vector<int> reactions;

    void add(const JournalEntry& e) {
        count_add(games, 1);
        count_add(score, e.score);
        for (const auto& [c, log] : e.chars) {
            count_add(shown, log.shown);
            count_add(caught, log.caught);
            reactions.insert(reactions.end(), log.reactionMs.begin(), log.reactionMs.end());
        }
    }
    json to_json() const {
        auto ratio = [](int64_t a, int64_t b) {
            return static_cast<double>(a) / static_cast<double>(b);
        };
        return {{"games", games},
                {"accuracy", shown ? std::round(1000.0 * ratio(caught, shown)) / 1000 : 0.0},
                {"mean_score", games ? std::round(ratio(score, games)) : 0.0},
                {"median_ms", median(reactions)}};
    }
};

double rounded(double v) {
    return std::round(v * 1000) / 1000;
}

} // namespace

json journal_summary(const JournalRead& journal, int64_t now) {
    json modes = json::array();
    FoldedMode totals[5];
    std::map<std::string, CharTotals> chars;
    int64_t first = -1, last = -1;
    int64_t games = 0;

    if (journal.folded) {
        const FoldedTotals& f = journal.folded->folded;
        for (const auto& [mode, m] : f.modes) {
            FoldedMode& t = totals[mode[0] - '1'];
            count_add(t.games, m.games);
            t.best = std::max(t.best, m.best);
            count_add(t.caught, m.caught);
            count_add(t.missed, m.missed);
            count_add(games, m.games);
        }
        for (const auto& [c, log] : journal.folded->chars) chars[c].add(log);
        first = parse_iso_time(f.first).value_or(-1);
    }

    Span week, earlier;
    std::vector<const JournalEntry*> byMode[5];
    for (const JournalEntry& e : journal.games) {
        FoldedMode& t = totals[e.mode - 1];
        count_add(t.games, 1);
        t.best = std::max<int64_t>(t.best, e.score);
        count_add(t.caught, e.caught);
        count_add(t.missed, e.missed);
        count_add(games, 1);
        for (const auto& [c, log] : e.chars) chars[c].add(log);
        if (first < 0 || e.started < first) first = e.started;
        last = std::max(last, e.started);
        (e.started > now - WEEK ? week : earlier).add(e);
        byMode[e.mode - 1].push_back(&e);
    }
    for (int m = 1; m <= 5; ++m) {
        const FoldedMode& t = totals[m - 1];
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
        int medianMs;
        int64_t shown;
    };
    std::vector<Ranked> ranked;
    struct Confusion {
        std::string expected, typed;
        int64_t count;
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
        if (t.shown > 0) ranked.push_back({c, t.error_rate(), med, t.shown});
        for (const auto& [typed, n] : t.confused) confusions.push_back({c, typed, n});
    }
    // The hardest: most often wrong, and among equals the slowest; a character seen only once
    // or twice says little, so those come after the rest.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        bool aFew = a.shown < 3, bFew = b.shown < 3;
        if (aFew != bFew) return bFew;
        if (a.rate != b.rate) return a.rate > b.rate;
        if (a.medianMs != b.medianMs) return a.medianMs > b.medianMs;
        return a.c < b.c;
    });
    json hardest = json::array();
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
