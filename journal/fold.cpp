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
    long foldedAt = -1;
    FoldedLine folded;
    for (size_t i = 0; i < lines.size(); ++i) {
        JournalEntry e;
        LineKind kind = read_entry_line(lines[i], e);
        if (kind == LineKind::GAME) {
            gameLines.push_back(i);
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

    // The games folded are read again rather than kept from the first look: a journal of any
    // length is folded in the memory of one game.
    for (size_t k = 0; k < fold; ++k) {
        JournalEntry e;
        read_entry_line(lines[gameLines[k]], e);
        fold_game(folded, e);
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
    // Nor can one of fewer lines: they are counted first, which costs a look at its bytes
    // instead of reading every game.
    constexpr int64_t ENOUGH = int64_t{JOURNAL_KEEP_GAMES} + JOURNAL_FOLD_SLACK;
    int64_t lines = 1; // the last one may have no line break
    sys_read_file_pieces(path.c_str(), [&](const char* bytes, size_t size) {
        lines += std::count(bytes, bytes + size, '\n');
        return lines <= ENOUGH;
    });
    if (lines <= ENOUGH) return true;
    bool due = true; // until the text under the lock says otherwise
    bool folded = sys_rewrite_file(path.c_str(), [&](const std::string& now, std::string& out) {
        due = fold_journal_text(now, out);
        return due;
    });
    return folded || !due;
}
