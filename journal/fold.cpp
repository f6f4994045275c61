// SPDX-License-Identifier: GPL-3.0-or-later
// The fold: when the journal has grown long, its oldest games go into its line of totals. The
// file is rewritten under its lock, from what it holds once the lock is taken.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "journal/summary.h"
#include "sys/services.h"

using nlohmann::json;

bool fold_journal_text(const std::string& text, std::string& out, int keep, int slack) {
    // Which lines are games, and which one is the line of totals.
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
    }
    std::vector<size_t> gameLines;
    std::vector<JournalEntry> gamesRead;
    long foldedAt = -1;
    FoldedLine folded;
    for (size_t i = 0; i < lines.size(); ++i) {
        JournalEntry e;
        LineKind kind = read_entry_line(lines[i], e);
        if (kind == LineKind::GAME) {
            gameLines.push_back(i);
            gamesRead.push_back(std::move(e));
        } else if (kind == LineKind::OTHER && foldedAt < 0) {
            auto line =
                folded_from_json(json::parse(lines[i].begin(), lines[i].end(), nullptr, false));
            if (line) {
                foldedAt = static_cast<long>(i);
                folded = std::move(*line);
            }
        }
    }
    if (gameLines.size() <= static_cast<size_t>(keep) + static_cast<size_t>(slack)) return false;
    size_t fold = gameLines.size() - static_cast<size_t>(keep);

    FoldedTotals& totals = folded.folded;
    std::map<std::string, CharacterLog>& chars = folded.chars;
    for (size_t k = 0; k < fold; ++k) {
        const JournalEntry& e = gamesRead[k];
        FoldedMode& m = totals.modes[std::to_string(e.mode)];
        count_add(m.games, 1);
        m.best = std::max<int64_t>(m.best, e.score);
        count_add(m.caught, e.caught);
        count_add(m.missed, e.missed);
        count_add(totals.games, 1);
        if (totals.first.empty()) totals.first = iso_time(e.started);
        totals.last = iso_time(e.started);
        for (const auto& [c, log] : e.chars) {
            CharacterLog& t = chars[c];
            count_add(t.shown, log.shown);
            count_add(t.caught, log.caught);
            count_add(t.missed, log.missed);
            t.reactionMs.insert(t.reactionMs.end(), log.reactionMs.begin(), log.reactionMs.end());
            if (t.reactionMs.size() > FOLDED_REACTIONS)
                t.reactionMs.erase(t.reactionMs.begin(),
                                   t.reactionMs.end() -
                                       static_cast<std::ptrdiff_t>(FOLDED_REACTIONS));
            for (const auto& [typed, n] : log.confused) count_add(t.confused[typed], n);
        }
    }
    std::string foldedLine = folded_line(folded);

    // The totals first, then every line kept in its place: what is not a game of ours stays.
    out = foldedLine + "\n";
    size_t k = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<long>(i) == foldedAt) continue;
        if (k < fold && gameLines[k] == i) {
            ++k;
            continue;
        }
        if (lines[i].empty()) continue;
        out.append(lines[i]);
        out += '\n';
    }
    return true;
}

bool fold_journal_file(const std::string& path) {
    // A journal shorter than the fold's count of the shortest game lines cannot hold enough.
    static const off_t LOOK_FROM = static_cast<off_t>(entry_line(JournalEntry{}).size() + 1) *
                                   (JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK + 1);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // A path too long to look at whole is looked at in the fold itself.
        if (errno != ENAMETOOLONG) return true;
    } else if (st.st_size < LOOK_FROM) {
        return true;
    }
    bool due = true; // until the text under the lock says otherwise
    bool folded = sys_rewrite_file(path.c_str(), [&](const std::string& now, std::string& out) {
        due = fold_journal_text(now, out);
        return due;
    });
    return folded || !due;
}
