// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's reader: its own parser of the lines against nlohmann's, the file read a piece
// at a time (lines across pieces, lines longer than any piece, a file that grows while read),
// and a journal past the fold's threshold read as it will be once folded.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "game/practice.h"
#include "journal/entry.h"
#include "journal/journal.h"
#include "journal/summary.h"
#include "sys/services.h"
#include "tests/unit/test_support.h"

using nlohmann::json;

namespace {

constexpr int64_t NOW = 1766655000; // 2025-12-25T09:30:00Z

// A game of mode 3 (the symbols, with the quote and the backslash that need escapes) or of
// mode 1, its characters varied by n.
JournalEntry varied_game(int n) {
    JournalEntry e;
    e.started = NOW - 86400 * 30 + int64_t{n} * 97;
    e.mode = n % 3 == 0 ? 3 : 1;
    e.ended = n % 2 ? "won" : "backspace";
    e.score = n % 500;
    e.seconds = 30 + n % 90;
    e.record = n % 17 == 0;
    std::vector<std::string> set = mode_characters(e.mode);
    for (int v = 0; v < 5 + n % 7; ++v) {
        CharacterLog& log = e.chars[set[static_cast<size_t>(n * 7 + v * 13) % set.size()]];
        ++log.shown;
        if ((n + v) % 5 == 0) {
            ++log.missed, ++e.missed;
        } else {
            ++log.caught, ++e.caught;
            log.reactionMs.push_back(300 + (n * 31 + v * 17) % 2000);
        }
        if ((n + v) % 4 == 0) ++log.confused[set[static_cast<size_t>(n + v) % set.size()]];
    }
    return e;
}

std::string write_file(const std::string& text) {
    std::string path = scratch_dir() + "/journal.jsonl";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

// The reading that matters: what was read and what was passed over, and the summary of it.
json read_outcome(const JournalRead& r) {
    return {{"games", r.games.size()},
            {"damaged", r.damaged},
            {"foreign", r.foreign},
            {"truncated", r.truncated},
            {"summary", journal_summary(r, NOW)}};
}

// Every line is read as nlohmann's own reading of it says (entry_from_json reads the JSON it
// is given through nlohmann alone): the escapes, the characters outside ASCII, the numbers,
// the spaces, and what is no JSON.
TEST(JournalLineParser, ReadsEveryLineAsNlohmannDoes) {
    JournalEntry e = varied_game(3);
    std::string base = entry_line(e);
    const std::string lines[] = {
        base,
        "  \t" + base + " \r",
        // One line written in pieces (no comma is missing between them).
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        R"({"version":1,"started":"2025-12-25T09:30:00Z","seconds":60,"mode":3,"caught":1,)"
        R"("missed":0,"wrong":0,"keystrokes_wrong":2,"score":16,"record":false,"ended":"won",)"
        R"("practice":true,"chars":{"\"":{"shown":1,"caught":1,"missed":0,"reaction_ms":[500],)"
        R"("confused":{"\\":1,"\/":1}}}})",
        // \u escapes, one of them a surrogate pair (which the parser leaves to nlohmann).
        R"({"version":1,"started":"2025-12-25T09:30:00Z","seconds":60,"mode":1,"caught":0,)"
        R"("missed":1,"wrong":0,"keystrokes_wrong":2,"score":0,"record":false,"ended":"won",)"
        R"("chars":{"\u0416":{"shown":1,"caught":0,"missed":1,"reaction_ms":[],)"
        R"("confused":{"\ud83d\ude00":1,"\u0001":1}}}})",
        // Spaces everywhere JSON allows them, a field of a later version, a duplicate key.
        R"( { "version" : 1 , "started" : "2025-12-25T09:30:00Z" , "seconds" : 60 , "mode" : 1 ,)"
        R"( "caught" : 0 , "missed" : 0 , "wrong" : 0 , "keystrokes_wrong" : 0 , "score" : 0 ,)"
        R"( "record" : false , "ended" : "quit" , "later" : { "a" : [ 1.5 , null , true ] } ,)"
        R"( "score" : 7 , "chars" : { } } )",
        // Numbers the parser leaves to nlohmann: with a fraction, an exponent, many digits.
        std::string(base).replace(base.find("\"score\":") + 8, 1, "1.0e0,\"x\":3"),
        std::string(base).replace(base.find("\"seconds\":") + 10, 0, "00000000000000000000"),
        std::string(base).replace(base.find("\"seconds\":") + 10, 0, "-0"),
        // What is no game or no JSON.
        std::string(base).replace(base.find("\"seconds\":") + 10, 0, "0"),
        "\xEF\xBB\xBF" + base,
        base + "x",
        base.substr(0, base.size() / 2),
        R"({"version":1,"started":"2025-12-25T09:30:00Z","chars":{"\xC0\x80":{}}})",
        R"({"version":1,"started":"2025-12-25T09:30:00Z","chars":{"\xED\xA0\x80":{}}})",
        R"({"version":1,"chars":{"a	b":{}}})",
        R"({"version":1,"started":"2025-12-25T09:30:00Z","seconds":60,"mode":1,"caught":0,)"
        R"("missed":0,"wrong":0,"keystrokes_wrong":0,"score":0,"record":false,"ended":"won",)"
        R"("chars":{"\u00":{}}})",
        std::string(200, '[') + std::string(200, ']'),
        "[1,2,{\"a\":[]}]",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        JournalEntry read;
        LineKind kind = read_entry_line(line, read);
        json j = json::parse(line, nullptr, false);
        std::optional<JournalEntry> expected;
        if (!j.is_discarded()) expected = entry_from_json(j);
        EXPECT_EQ(kind == LineKind::GAME, expected.has_value());
        EXPECT_EQ(kind == LineKind::DAMAGED, j.is_discarded());
        if (kind == LineKind::GAME && expected) {
            EXPECT_EQ(entry_line(read), entry_line(*expected));
        }
    }
}

// The file read a piece at a time gives what its text read whole gives: lines that cross the
// pieces, broken lines and a last line cut short among thousands of games.
TEST(JournalFileRead, GivesWhatItsTextGives) {
    std::string text = "not JSON at all\n{\"other\":1}\n\n";
    for (int n = 0; n < 6000; ++n) {
        text += entry_line(varied_game(n)) + "\n";
        if (n % 1000 == 999) text += entry_line(varied_game(n)).substr(0, 40) + "\n";
    }
    text += entry_line(varied_game(1)).substr(0, 100);
    JournalRead fromFile;
    ASSERT_TRUE(read_journal_file(write_file(text), fromFile));
    json outcome = read_outcome(fromFile);
    EXPECT_EQ(outcome["games"], 6000);
    EXPECT_EQ(outcome["damaged"], 7);
    EXPECT_EQ(outcome["foreign"], 1);
    EXPECT_EQ(outcome["truncated"], 1);
    EXPECT_EQ(outcome, read_outcome(read_journal_text(text)));
}

// A line longer than the reader takes (within a file, and last without its line break) is
// passed over and counted without being held; the games around it are read.
TEST(JournalFileRead, PassesOverALineLongerThanAnyBuffer) {
    std::string game = entry_line(varied_game(1)) + "\n";
    std::string huge = "{\"chars\":\"" + std::string(size_t{17} << 20, 'x') + "\"}";
    JournalRead r;
    ASSERT_TRUE(read_journal_file(write_file(game + huge + "\n" + game + huge), r));
    EXPECT_EQ(r.games.size(), 2u);
    EXPECT_EQ(r.damaged, 1);
    EXPECT_EQ(r.truncated, 1);
    EXPECT_EQ(r.foreign, 0);
}

// A journal read while another program adds games to it: every read ends, takes only whole
// games, and the last one, once the adding is over, has all of them.
TEST(JournalFileRead, AJournalThatGrowsWhileReadIsReadWhole) {
    std::string path = write_file("");
    constexpr int ADDED = 3000;
    std::thread writer([&] {
        for (int n = 0; n < ADDED; ++n) {
            std::string line = entry_line(varied_game(n)) + "\n";
            sys_append_file(path.c_str(), line.data(), line.size());
        }
    });
    size_t before = 0;
    for (int i = 0; i < 20; ++i) {
        JournalRead r;
        ASSERT_TRUE(read_journal_file(path, r));
        EXPECT_GE(r.games.size(), before);
        EXPECT_EQ(r.damaged, 0);
        EXPECT_LE(r.truncated, 1); // a line caught while it was being added
        before = r.games.size();
    }
    writer.join();
    JournalRead r;
    ASSERT_TRUE(read_journal_file(path, r));
    EXPECT_EQ(r.games.size(), static_cast<size_t>(ADDED));
    EXPECT_EQ(r.truncated + r.damaged, 0);
}

// Past the fold's threshold the reader folds as it reads: what it gives is what the folded
// journal gives, whether the journal's own line of totals comes first or among the games.
TEST(JournalFileRead, AJournalPastTheThresholdReadsAsItsFold) {
    std::vector<std::string> games;
    for (int n = 0; n < JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK + 300; ++n)
        games.push_back(entry_line(varied_game(n)) + "\n");
    std::string older;
    for (int n = 0; n < 30; ++n) older += entry_line(varied_game(n + 7)) + "\n";
    std::string totals;
    ASSERT_TRUE(fold_journal_text(older, totals, 5, 0));
    totals = totals.substr(0, totals.find('\n') + 1);
    for (size_t at : {size_t{0}, size_t{4000}}) {
        SCOPED_TRACE(at);
        std::string text = "damaged\n";
        for (size_t i = 0; i < games.size(); ++i) text += (i == at ? totals : "") + games[i];
        std::string folded;
        ASSERT_TRUE(fold_journal_text(text, folded));
        JournalRead r;
        ASSERT_TRUE(read_journal_file(write_file(text), r));
        EXPECT_EQ(r.games.size(), static_cast<size_t>(JOURNAL_KEEP_GAMES));
        EXPECT_EQ(read_outcome(r), read_outcome(read_journal_text(folded)));
        EXPECT_EQ(read_outcome(read_journal_text(text)), read_outcome(r));
    }
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Nothing of the journal is read when it is started: the fold of a long one and the practice
// weights wait for the game's first event, and the weights are in place when the first game
// starts, before its first draw.
TEST(JournalStart, ReadsTheJournalOnlyOnceTheGameShowsItself) {
    std::vector<std::string> set = mode_characters(1);
    JournalEntry hard;
    hard.started = NOW;
    hard.mode = 1;
    hard.ended = "backspace";
    hard.chars[set[0]] = CharacterLog{4, 0, 4, {}, {}};
    std::string text;
    for (int n = 0; n <= JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK; ++n)
        text += entry_line(hard) + "\n";
    std::string path = write_file(text);
    auto row = static_cast<int16_t>(set.size());
    clear_practice_weights();
    journal_start(path);
    journal_practice(path);
    EXPECT_EQ(read_all(path), text);
    EXPECT_EQ(pick_character(1, 1, row), 1u); // the game's own draw still
    journal_observe({.kind = GameEventKind::TITLE_PAGE});
    journal_observe({.kind = GameEventKind::START, .mode = 1});
    // The first character, taken away every time, has the largest weight: the draw just past
    // the others' share lands on it no more.
    std::vector<uint16_t> weights = practice_weights(read_journal_text(text), 1);
    ASSERT_GT(weights[0], weights[1]);
    EXPECT_EQ(pick_character(1, static_cast<int16_t>(weights[0] - 1), row), 0u);
    EXPECT_NE(pick_character(1, 1, row), 1u);
    journal_stop();
    clear_practice_weights();
    // A reading planned and dropped by the stop is no part of the next start's.
    journal_practice(path);
    journal_stop();
    journal_start(path);
    journal_observe({.kind = GameEventKind::START, .mode = 1});
    EXPECT_EQ(pick_character(1, 1, row), 1u);
    journal_stop();
    JournalRead r;
    ASSERT_TRUE(read_journal_file(path, r));
    EXPECT_TRUE(r.folded.has_value());
    EXPECT_NE(read_all(path), text);
}

} // namespace
