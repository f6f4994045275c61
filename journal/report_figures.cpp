// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the report a parent reads: each day's play per mode (correct characters per
// minute, the share of visitors let in, the middle reaction time), each key this week against
// before, and what the opening sentences say of the week.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "journal/summary.h"
#include "local_time.h"
#include "totals.h"

using nlohmann::json;

namespace {

constexpr int64_t WEEK = 7 * 86400;

// The player's local date of a moment, "2026-12-01" (a key that sorts as the days do); the
// UTC date where the system cannot tell the local one.
std::string local_date(int64_t t) {
    std::tm local{};
    if (journal_local_time(static_cast<std::time_t>(t), &local)) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
        return buf;
    }
    return iso_time(t).substr(0, 10);
}

double round_to(double v, double step) {
    return std::round(v / step) * step;
}

// One day's games of one mode, summed.
struct Day {
    int64_t games = 0, seconds = 0, shown = 0, caught = 0;
    std::vector<int> reactions;
};

json char_span(const CharTotals& t) {
    if (t.shown == 0) return nullptr;
    return {{"shown", t.shown}, {"error_rate", round_to(t.error_rate(), 0.001)}};
}

// Up to n characters of the week, of those tried there, by how they went: the best (fewest
// wrong, smoothed, and only those never or seldom wrong) or the hardest (only those that went
// wrong at all).
std::vector<std::string> ranked(const std::map<std::string, CharTotals>& week, bool best,
                                size_t n) {
    std::vector<std::pair<double, std::string>> list;
    for (const auto& [c, t] : week) {
        if (t.shown == 0) continue;
        double rate = t.smoothed_error_rate();
        if (best ? rate >= 0.25 : t.error_rate() == 0) continue;
        list.push_back({best ? rate : -rate, c});
    }
    std::sort(list.begin(), list.end());
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size() && i < n; ++i) out.push_back(list[i].second);
    return out;
}

} // namespace

void add_report_figures(json& summary, const JournalRead& journal, int64_t now) {
    std::map<std::pair<std::string, int>, Day> days;
    std::map<std::string, CharTotals> week, before;
    int64_t weekShown = 0, weekCaught = 0, beforeShown = 0, beforeCaught = 0, weekGames = 0,
            beforeGames = 0;
    if (journal.folded) {
        // The folded games are all from before the week (only the oldest are folded).
        for (const auto& [c, log] : journal.folded->chars) {
            before[c].add(log);
            count_add(beforeShown, log.shown);
            count_add(beforeCaught, log.caught);
        }
        count_add(beforeGames, journal.folded->folded.games);
    }
    for (const JournalEntry& e : journal.games) {
        Day& d = days[{local_date(e.started), e.mode}];
        count_add(d.games, 1);
        count_add(d.seconds, e.seconds);
        bool inWeek = e.started > now - WEEK;
        count_add(inWeek ? weekGames : beforeGames, 1);
        for (const auto& [c, log] : e.chars) {
            count_add(d.shown, log.shown);
            count_add(d.caught, log.caught);
            d.reactions.insert(d.reactions.end(), log.reactionMs.begin(), log.reactionMs.end());
            (inWeek ? week : before)[c].add(log);
            count_add(inWeek ? weekShown : beforeShown, log.shown);
            count_add(inWeek ? weekCaught : beforeCaught, log.caught);
        }
    }

    json perDay = json::array();
    for (const auto& [key, d] : days) {
        double minutes = static_cast<double>(d.seconds) / 60;
        perDay.push_back(
            {{"date", key.first},
             {"mode", key.second},
             {"games", d.games},
             {"minutes", round_to(minutes, 0.1)},
             {"per_minute", d.seconds ? json(round_to(static_cast<double>(d.caught) / minutes, 0.1))
                                      : json(nullptr)},
             {"let_in",
              d.shown ? json(round_to(static_cast<double>(d.caught) / static_cast<double>(d.shown),
                                      0.001))
                      : json(nullptr)},
             {"median_ms", d.reactions.empty() ? json(nullptr) : json(median(d.reactions))}});
    }
    summary["days"] = std::move(perDay);

    json keys = json::object();
    for (const auto* side : {&week, &before})
        for (const auto& [c, t] : *side) keys[c] = json::object();
    for (auto& [c, k] : keys.items()) {
        auto w = week.find(c), b = before.find(c);
        k["week"] = w == week.end() ? json(nullptr) : char_span(w->second);
        k["before"] = b == before.end() ? json(nullptr) : char_span(b->second);
    }
    summary["keys"] = std::move(keys);

    auto share = [](int64_t caught, int64_t shown) {
        return shown
                   ? json(round_to(static_cast<double>(caught) / static_cast<double>(shown), 0.001))
                   : json(nullptr);
    };
    summary["week"] = {{"games", weekGames},
                       {"let_in", share(weekCaught, weekShown)},
                       {"before_games", beforeGames},
                       {"before_let_in", share(beforeCaught, beforeShown)},
                       {"best", ranked(week, true, 2)},
                       {"hard", ranked(week, false, 2)}};
}
