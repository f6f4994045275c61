// SPDX-License-Identifier: GPL-3.0-or-later
// The fold: when the journal has grown long, its oldest games go into its line of totals. The
// file is rewritten under its lock, from what it holds once the lock is taken.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

namespace {

// The longest line looked at: far more than any line of totals or game this program writes. A
// longer one is no game and is kept as it is, without being held.
constexpr size_t LONGEST_LINE = size_t{16} << 20;

// Gives each line of the file (without its line break) to line with its number, as
// fold_journal_text splits its text; a line too long to hold is given empty, as too long.
bool each_line(const FileReread& reread,
               const std::function<void(size_t at, std::string_view text, bool tooLong)>& line) {
    std::string held;
    bool tooLong = false;
    size_t at = 0;
    bool read = reread([&](const char* bytes, size_t size) {
        std::string_view piece(bytes, size);
        for (size_t end; (end = piece.find('\n')) != std::string_view::npos;) {
            if (!tooLong && held.empty()) {
                line(at++, piece.substr(0, end), false);
            } else {
                if (!tooLong) held.append(piece.substr(0, end));
                tooLong = tooLong || held.size() > LONGEST_LINE;
                line(at++, tooLong ? std::string_view() : held, tooLong);
                held.clear();
                tooLong = false;
            }
            piece.remove_prefix(end + 1);
        }
        if (!tooLong) held.append(piece);
        if (held.size() > LONGEST_LINE) {
            tooLong = true;
            held.clear();
        }
        return true;
    });
    if (read && (tooLong || !held.empty())) line(at, held, tooLong);
    return read;
}

} // namespace

bool fold_journal_pieces(const FileReread& reread, const FilePiece& write, int keep, int slack) {
    // Which lines are games, and which one is the line of totals.
    std::vector<size_t> gameLines;
    long foldedAt = -1;
    FoldedLine folded;
    bool read = each_line(reread, [&](size_t at, std::string_view text, bool tooLong) {
        if (tooLong) return;
        JournalEntry e;
        LineKind kind = read_entry_line(text, e);
        if (kind == LineKind::GAME) {
            gameLines.push_back(at);
        } else if (kind == LineKind::OTHER && foldedAt < 0) {
            auto line = folded_from_json(json::parse(text.begin(), text.end(), nullptr, false));
            if (line) {
                foldedAt = static_cast<long>(at);
                folded = std::move(*line);
            }
        }
    });
    if (!read || gameLines.size() <= static_cast<size_t>(keep) + static_cast<size_t>(slack))
        return false;
    size_t fold = gameLines.size() - static_cast<size_t>(keep);

    // The games folded are read again rather than kept from the first look: a journal of any
    // length is folded in the memory of one game.
    size_t k = 0;
    read = each_line(reread, [&](size_t at, std::string_view text, bool) {
        if (k == fold || gameLines[k] != at) return;
        ++k;
        JournalEntry e;
        read_entry_line(text, e);
        fold_game(folded, e);
    });
    if (!read) return false;
    std::string foldedLine = folded_line(folded) + "\n";
    if (!write(foldedLine.data(), foldedLine.size())) return false;

    // Then every line kept in its place, a piece at a time as it comes: what is not a game of
    // ours stays, however long; empty lines go.
    size_t at = 0;
    k = 0;
    bool lineStart = true, skip = false, wrote = true;
    read = reread([&](const char* bytes, size_t size) {
        for (size_t p = 0; p < size && wrote;) {
            if (lineStart) {
                if (bytes[p] == '\n') {
                    ++at;
                    ++p;
                    continue;
                }
                skip = static_cast<long>(at) == foldedAt;
                if (k < fold && gameLines[k] == at) {
                    skip = true;
                    ++k;
                }
                lineStart = false;
            }
            const void* found = std::memchr(bytes + p, '\n', size - p);
            size_t end =
                found ? static_cast<size_t>(static_cast<const char*>(found) - bytes) + 1 : size;
            if (!skip) wrote = write(bytes + p, end - p);
            if (found) {
                ++at;
                lineStart = true;
            }
            p = end;
        }
        return wrote;
    });
    // A last line without a line break is given one.
    return read && wrote && (lineStart || skip || write("\n", 1));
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
    bool due = true; // until what the file holds says otherwise
    bool folded = sys_rewrite_file_pieces(path.c_str(),
                                          [&](const FileReread& reread, const FilePiece& write) {
                                              due = fold_journal_pieces(reread, write);
                                              return due;
                                          });
    return folded || !due;
}
