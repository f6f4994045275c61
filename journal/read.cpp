// SPDX-License-Identifier: GPL-3.0-or-later
// The journal read back: every line a game, the line of totals, or passed over and counted.
#include <algorithm>
#include <iterator>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "journal/summary.h"
#include "sys/services.h"

using nlohmann::json;

namespace {

// What one piece of the journal held: its games, its lines of totals, what was passed over.
struct Piece {
    JournalRead read;
    std::vector<FoldedLine> folded;
};

// The lines of text from..to (offsets at line starts), read into out.
void read_lines(const std::string& text, size_t from, size_t to, Piece& out) {
    size_t at = from;
    while (at < to) {
        size_t end = text.find('\n', at);
        bool whole = end != std::string::npos;
        if (!whole) end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        JournalEntry e;
        switch (read_entry_line(line, e)) {
        case LineKind::GAME:
            out.read.games.push_back(std::move(e));
            break;
        case LineKind::DAMAGED:
            ++(whole ? out.read.damaged : out.read.truncated);
            break;
        case LineKind::OTHER: {
            auto folded = folded_from_json(json::parse(line.begin(), line.end(), nullptr, false));
            if (folded)
                out.folded.push_back(std::move(*folded));
            else
                ++out.read.foreign;
            break;
        }
        }
    }
}

} // namespace

JournalRead read_journal_text(const std::string& text) {
    // A long journal is read in pieces side by side, each from a line's start.
    size_t pieces = 1;
#ifndef __EMSCRIPTEN__
    constexpr size_t PIECE_BYTES = 1 << 20;
    pieces = std::clamp<size_t>(text.size() / PIECE_BYTES, 1,
                                std::max(1u, std::thread::hardware_concurrency()));
#endif
    std::vector<size_t> starts = {0};
    for (size_t p = 1; p < pieces; ++p) {
        size_t at = text.find('\n', text.size() * p / pieces);
        if (at == std::string::npos) break;
        if (at + 1 > starts.back()) starts.push_back(at + 1);
    }
    starts.push_back(text.size());
    std::vector<Piece> parts(starts.size() - 1);
#ifndef __EMSCRIPTEN__
    std::vector<std::thread> threads;
    for (size_t p = 1; p < parts.size(); ++p)
        threads.emplace_back([&, p] { read_lines(text, starts[p], starts[p + 1], parts[p]); });
#endif
    read_lines(text, starts[0], starts[1], parts[0]);
#ifndef __EMSCRIPTEN__
    for (std::thread& t : threads) t.join();
#else
    for (size_t p = 1; p < parts.size(); ++p) read_lines(text, starts[p], starts[p + 1], parts[p]);
#endif
    JournalRead out = std::move(parts[0].read);
    for (size_t p = 1; p < parts.size(); ++p) {
        JournalRead& part = parts[p].read;
        out.games.insert(out.games.end(), std::make_move_iterator(part.games.begin()),
                         std::make_move_iterator(part.games.end()));
        out.damaged += part.damaged;
        out.foreign += part.foreign;
        out.truncated += part.truncated;
    }
    // One line of totals is the rule; a second is not ours.
    for (Piece& part : parts)
        for (FoldedLine& line : part.folded) {
            if (!out.folded)
                out.folded = std::move(line);
            else
                ++out.foreign;
        }
    return out;
}

bool read_journal_file(const std::string& path, JournalRead& out) {
    out = JournalRead{};
    std::string bytes;
    if (!sys_read_file(path.c_str(), bytes)) return false;
    out = read_journal_text(bytes);
    return true;
}
