// SPDX-License-Identifier: GPL-3.0-or-later
// The journal read back: every line a game, the line of totals, or passed over and counted.
// The file is read a piece at a time and its oldest games folded as they go, so a journal of
// any size is read in the memory of the games a journal keeps.
#include <algorithm>
#include <deque>
#include <iterator>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "journal/summary.h"
#include "sys/services.h"

using nlohmann::json;

namespace {

// The longest line taken: far more than any line of totals or game this program writes. A
// longer one is passed over as damaged without being held.
constexpr size_t LONGEST_LINE = size_t{16} << 20;

// The lines of a journal, taken one after another.
class LineReader {
  public:
    // The lines of the text, each ended by a line break but a last one cut short (without
    // one, when whole is false). A long text is read in pieces side by side.
    void lines(std::string_view text, bool whole) {
        size_t pieces = 1;
#ifndef __EMSCRIPTEN__
        constexpr size_t PIECE_BYTES = 256 << 10;
        pieces = std::clamp<size_t>(text.size() / PIECE_BYTES, 1,
                                    std::max(1u, std::thread::hardware_concurrency()));
#endif
        std::vector<size_t> starts = {0};
        for (size_t p = 1; p < pieces; ++p) {
            size_t at = text.find('\n', text.size() * p / pieces);
            if (at == std::string_view::npos) break;
            if (at + 1 > starts.back()) starts.push_back(at + 1);
        }
        starts.push_back(text.size());
        std::vector<std::vector<Line>> parts(starts.size() - 1);
        auto read = [&](size_t p) {
            for (size_t at = starts[p]; at < starts[p + 1];) {
                size_t end = std::min(text.find('\n', at), text.size());
                std::string_view line = text.substr(at, end - at);
                at = end + 1;
                if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
                Line& l = parts[p].emplace_back();
                l.text = line;
                l.whole = whole || end < text.size();
                l.kind = read_entry_line(line, l.game);
            }
        };
#ifndef __EMSCRIPTEN__
        std::vector<std::thread> threads;
        for (size_t p = 1; p < parts.size(); ++p) threads.emplace_back(read, p);
        read(0);
        for (std::thread& t : threads) t.join();
#else
        for (size_t p = 0; p < parts.size(); ++p) read(p);
#endif
        for (std::vector<Line>& part : parts)
            for (Line& l : part) take(l);
    }
    void passed_over(bool whole) {
        ++(whole ? read_.damaged : read_.truncated);
    }

    JournalRead done() {
        if (folding_) {
            if (read_.folded)
                fold_totals(*read_.folded, early_);
            else
                read_.folded = std::move(early_);
        }
        read_.games.assign(std::make_move_iterator(games_.begin()),
                           std::make_move_iterator(games_.end()));
        return std::move(read_);
    }

  private:
    struct Line {
        std::string_view text;
        bool whole;
        LineKind kind;
        JournalEntry game;
    };

    void take(Line& l) {
        switch (l.kind) {
        case LineKind::GAME:
            keep(std::move(l.game));
            break;
        case LineKind::DAMAGED:
            passed_over(l.whole);
            break;
        case LineKind::OTHER: {
            // One line of totals is the rule; a second is not ours.
            auto folded =
                read_.folded
                    ? std::nullopt
                    : folded_from_json(json::parse(l.text.begin(), l.text.end(), nullptr, false));
            if (folded)
                read_.folded = std::move(*folded);
            else
                ++read_.foreign;
            break;
        }
        }
    }

    // Past the fold's threshold the oldest games go into the totals, as the fold of the file
    // takes them: what is read is what the journal will hold once folded.
    void keep(JournalEntry&& e) {
        games_.push_back(std::move(e));
        constexpr size_t KEEP = JOURNAL_KEEP_GAMES;
        if (!folding_ && games_.size() <= KEEP + JOURNAL_FOLD_SLACK) return;
        folding_ = true;
        while (games_.size() > KEEP) {
            fold_game(early_, games_.front());
            games_.pop_front();
        }
    }

    JournalRead read_;
    std::deque<JournalEntry> games_;
    bool folding_ = false;
    FoldedLine early_; // the games folded here
};

} // namespace

JournalRead read_journal_text(const std::string& text) {
    LineReader reader;
    reader.lines(text, false);
    return reader.done();
}

bool read_journal_file(const std::string& path, JournalRead& out) {
    // The file's bytes gather into a block of whole lines, read when it is full: the memory of
    // a block and of the games kept, whatever the file's size.
    constexpr size_t BLOCK = size_t{4} << 20;
    out = JournalRead{};
    LineReader reader;
    std::string block;
    block.reserve(BLOCK + (1 << 16));
    bool overlong = false;  // the line being read is longer than LONGEST_LINE: passed over
    uintmax_t opened = 0;   // the file's size when it was opened
    uintmax_t consumed = 0; // bytes read so far
    auto piece = [&](const char* bytes, size_t size) {
        consumed += size;
        std::string_view rest(bytes, size);
        if (overlong) {
            size_t end = rest.find('\n');
            if (end == std::string_view::npos) return consumed < opened + LONGEST_LINE;
            overlong = false;
            reader.passed_over(true);
            rest.remove_prefix(end + 1);
        }
        block.append(rest);
        if (block.size() >= BLOCK) {
            size_t end = block.rfind('\n');
            if (end != std::string::npos) {
                reader.lines(std::string_view(block).substr(0, end + 1), true);
                block.erase(0, end + 1);
            } else if (block.size() > LONGEST_LINE) {
                overlong = true;
                block.clear();
            }
        }
        // A journal that grows while it is read is read as far as it went when opened, and to
        // the end of the line being read then, however far that takes (a line cut there, while
        // a game's line is being added, is cut short).
        bool inLine = overlong || (!block.empty() && block.back() != '\n');
        return consumed < opened || (inLine && consumed < opened + LONGEST_LINE);
    };
    if (!sys_read_file_pieces(path.c_str(), piece, &opened)) return false;
    if (overlong)
        reader.passed_over(false);
    else
        reader.lines(block, false);
    out = reader.done();
    return true;
}
