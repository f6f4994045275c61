// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's players: whose games there are, and each one's games summed up apart.
#include <algorithm>
#include <set>

#include "journal/summary.h"

using nlohmann::json;

// Divides a read journal by player name and sums up each part. The distinct names are gathered
// from the games in sorted order, each name picks out its own games, and each part goes through
// the same summary as the whole journal. Games without a name form a last part under a null
// player.
std::vector<std::string> journal_players(const JournalRead& journal) {
    std::set<std::string> names;
    for (const JournalEntry& e : journal.games)
        if (!e.player.empty()) names.insert(e.player);
    return {names.begin(), names.end()};
}

JournalRead games_of_player(const JournalRead& journal, const std::string& player) {
    JournalRead out;
    // These counts belong to the whole journal, so each player's part repeats them; they must not
    // be added up over players.
    out.damaged = journal.damaged;
    out.foreign = journal.foreign;
    out.truncated = journal.truncated;
    // The folded games kept no names: they are the unnamed games' (as all games once were).
    if (player.empty()) out.folded = journal.folded;
    std::copy_if(journal.games.begin(), journal.games.end(), std::back_inserter(out.games),
                 [&](const JournalEntry& e) { return e.player == player; });
    return out;
}

json player_summary(const JournalRead& journal, int64_t now, const std::string& player) {
    if (!player.empty()) {
        json s = journal_summary(games_of_player(journal, player), now);
        s["player"] = player;
        return s;
    }
    json s = journal_summary(journal, now);
    std::vector<std::string> names = journal_players(journal);
    if (names.empty()) return s;
    json each = json::array();
    for (const std::string& name : names) {
        json one = journal_summary(games_of_player(journal, name), now);
        one["player"] = name;
        each.push_back(std::move(one));
    }
    JournalRead unnamed = games_of_player(journal, "");
    // The folded totals alone are enough for this part, even when no unnamed game is left.
    if (!unnamed.games.empty() || unnamed.folded) {
        json one = journal_summary(unnamed, now);
        one["player"] = nullptr;
        each.push_back(std::move(one));
    }
    s["players"] = std::move(each);
    return s;
}
