// SPDX-License-Identifier: GPL-3.0-or-later
// The journal read back and summed up: lines that are no games passed over and counted, the
// hardest characters and the confusions, the trend, folding a long journal, the terminal's
// texts and the program's --stats and --report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/results.h"
#include "journal/entry.h"
#include "journal/folded.h"
#include "journal/journal.h"
#include "journal/report.h"
#include "journal/stats.h"
#include "journal/summary.h"
#include "sys/services.h"
#include "tests/unit/test_support.h"

using nlohmann::json;

namespace {

// Builds games in memory, turns them into journal lines with entry_line, and checks what the
// reader, the summary, the terminal text, the report page and the folding make of those lines. The
// helpers at the top make the input, and a fixed present time is handed to the summary, so the
// ages behind the trend don't depend on the clock. The tests at the end run the built program
// through a shell instead, on a journal written into a scratch folder, and look at its output, its
// exit status and the files it leaves.
constexpr int64_t DAY = 86400;
// The StartedNoTime case looks for this moment as text in a written line, so the number and that
// text have to change together.
constexpr int64_t NOW = 1766655000; // 2025-12-25T09:30:00Z

// A game in mode 1: the characters with (shown, caught, missed, reactions, confusions).
JournalEntry game(int64_t started, int score, std::map<std::string, CharacterLog> chars) {
    JournalEntry e;
    e.started = started;
    e.mode = 1;
    e.score = score;
    e.ended = "backspace";
    e.seconds = 60;
    for (const auto& [c, log] : chars) {
        e.caught += static_cast<int>(log.caught);
        e.missed += static_cast<int>(log.missed);
        for (const auto& [typed, n] : log.confused) e.keystrokesWrong += static_cast<int>(n);
    }
    e.chars = std::move(chars);
    return e;
}

CharacterLog log_of(int caught, int missed, std::vector<int> reactions,
                    std::map<std::string, int64_t> confused = {}) {
    return CharacterLog{caught + missed, caught, missed, std::move(reactions), std::move(confused)};
}

// Every line gets its line break, the last one too; without it a reader could take the end for a
// line cut short.
std::string lines(const std::vector<JournalEntry>& games) {
    std::string text;
    for (const JournalEntry& e : games) text += entry_line(e) + "\n";
    return text;
}

TEST(JournalRead, AGameLineReadsBackAsItWasWritten) {
    // Mode, record, practice and ending are then set to values other than those game() gives, so a
    // field lost in writing or reading shows up.
    JournalEntry e = game(NOW, 321, {{"ш", log_of(2, 1, {700, 900}, {{"щ", 3}})}});
    e.mode = 4;
    e.record = true;
    e.practice = true;
    e.ended = "quit";
    JournalRead r = read_journal_text(entry_line(e) + "\n");
    ASSERT_EQ(r.games.size(), 1u);
    const JournalEntry& g = r.games[0];
    EXPECT_EQ(g.started, NOW);
    EXPECT_EQ(g.mode, 4);
    EXPECT_EQ(g.score, 321);
    EXPECT_TRUE(g.record && g.practice);
    EXPECT_EQ(g.ended, "quit");
    EXPECT_EQ(g.chars.at("ш").reactionMs, (std::vector<int>{700, 900}));
    EXPECT_EQ(g.chars.at("ш").confused.at("щ"), 3);
    EXPECT_EQ(g.chars.at("ш").missed, 1);
}

// The text has to end with its own line break, because a good line is put straight after it. The
// four numbers are what this text adds to the result, apart from the two good games around it.
struct LineCase {
    const char* name;
    std::string text;
    int games, damaged, foreign, truncated;
};

class JournalLines : public ::testing::TestWithParam<LineCase> {};

// Every kind of line that is no game of ours is passed over and counted; the games around it
// are read all the same.
TEST_P(JournalLines, AreCountedAndPassedOver) {
    const LineCase& c = GetParam();
    std::string good = entry_line(game(NOW, 10, {{"а", log_of(1, 0, {500})}}));
    std::string text = good + "\n" + c.text + good + "\n";
    JournalRead r = read_journal_text(text);
    EXPECT_EQ(static_cast<int>(r.games.size()), 2 + c.games);
    EXPECT_EQ(r.damaged, c.damaged);
    EXPECT_EQ(r.foreign, c.foreign);
    EXPECT_EQ(r.truncated, c.truncated);
}

// Changes the first place where the text is found. If it isn't found, find gives npos and replace
// throws std::out_of_range, so a case can't quietly test an unchanged line after the format has
// changed.
std::string with(const std::string& line, const std::string& from, const std::string& to) {
    std::string s = line;
    s.replace(s.find(from), from.size(), to);
    return s;
}

// The values here are what the cases below search for: score 10, mode 1, one catch and a reaction
// list of just 500. Changing one of them means changing the matching case.
const std::string GOOD = entry_line(game(NOW, 10, {{"а", log_of(1, 0, {500})}}));

INSTANTIATE_TEST_SUITE_P(
    Journal, JournalLines,
    ::testing::Values(
        LineCase{"BlankLines", "\n   \n\r\n", 0, 0, 0, 0},
        LineCase{"NotJson", "Hello, world\n", 0, 1, 0, 0},
        LineCase{"CutInTheMiddle", GOOD.substr(0, GOOD.size() / 2) + "\n", 0, 1, 0, 0},
        LineCase{"BinaryBytes", std::string("\x00\xff\xfe{\x01", 5) + "\n", 0, 1, 0, 0},
        LineCase{"AnotherVersion", with(GOOD, "\"version\":1", "\"version\":2") + "\n", 0, 0, 1, 0},
        LineCase{"AnotherProgram", "{\"event\":\"login\",\"user\":\"x\"}\n", 0, 0, 1, 0},
        LineCase{"AnArray", "[1,2,3]\n", 0, 0, 1, 0},
        LineCase{"ModeOutOfRange", with(GOOD, "\"mode\":1", "\"mode\":9") + "\n", 0, 0, 1, 0},
        LineCase{"NegativeCount", with(GOOD, "\"caught\":1", "\"caught\":-1") + "\n", 0, 0, 1, 0},
        LineCase{"HugeNumber", with(GOOD, "\"score\":10", "\"score\":1e300") + "\n", 0, 0, 1, 0},
        LineCase{"StartedNoTime", with(GOOD, "2025-12-25T09:30:00Z", "yesterday") + "\n", 0, 0, 1,
                 0},
        LineCase{"UnknownEnding", with(GOOD, "\"backspace\"", "\"crash\"") + "\n", 0, 0, 1, 0},
        LineCase{"ReactionsNotAList", with(GOOD, "[500]", "500") + "\n", 0, 0, 1, 0},
        LineCase{"APlayer", with(GOOD, "\"version\":1", "\"version\":1,\"player\":\"Маша\"") + "\n",
                 1, 0, 0, 0},
        LineCase{"APlayerNotAName",
                 with(GOOD, "\"version\":1", "\"version\":1,\"player\":7") + "\n", 0, 0, 1, 0},
        LineCase{"AnEmptyPlayer",
                 with(GOOD, "\"version\":1", "\"version\":1,\"player\":\"\"") + "\n", 0, 0, 1, 0},
        LineCase{"APlayerWithAnEscape",
                 with(GOOD, "\"version\":1", "\"version\":1,\"player\":\"\\u001b[2J\"") + "\n", 0,
                 0, 1, 0},
        LineCase{"AFieldOfALaterVersion",
                 with(GOOD, "\"version\":1", "\"version\":1,\"mood\":{\"x\":[1]}") + "\n", 1, 0, 0,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The limits of a game's numbers, at the limit and one past it.
INSTANTIATE_TEST_SUITE_P(
    Limits, JournalLines,
    ::testing::Values(
        LineCase{"ModeFive", with(GOOD, "\"mode\":1", "\"mode\":5") + "\n", 1, 0, 0, 0},
        LineCase{"ModeZero", with(GOOD, "\"mode\":1", "\"mode\":0") + "\n", 0, 0, 1, 0},
        LineCase{"ModeSix", with(GOOD, "\"mode\":1", "\"mode\":6") + "\n", 0, 0, 1, 0},
        LineCase{"ScoreAtItsLargest", with(GOOD, "\"score\":10", "\"score\":65535") + "\n", 1, 0, 0,
                 0},
        LineCase{"ScorePastIt", with(GOOD, "\"score\":10", "\"score\":65536") + "\n", 0, 0, 1, 0},
        LineCase{"CountAtItsLargest", with(GOOD, "\"wrong\":0", "\"wrong\":1000000") + "\n", 1, 0,
                 0, 0},
        LineCase{"CountPastIt", with(GOOD, "\"wrong\":0", "\"wrong\":1000001") + "\n", 0, 0, 1, 0},
        LineCase{"ALongestGame", with(GOOD, "\"seconds\":60", "\"seconds\":31622400") + "\n", 1, 0,
                 0, 0},
        LineCase{"LongerThanAYear", with(GOOD, "\"seconds\":60", "\"seconds\":31622401") + "\n", 0,
                 0, 1, 0},
        LineCase{"AReactionOfADay", with(GOOD, "[500]", "[86400000]") + "\n", 1, 0, 0, 0},
        LineCase{"AReactionPastADay", with(GOOD, "[500]", "[86400001]") + "\n", 0, 0, 1, 0},
        LineCase{"ACharactersCountPastIt", with(GOOD, "\"shown\":1", "\"shown\":1000001") + "\n", 0,
                 0, 1, 0},
        LineCase{"ALeapSecond", with(GOOD, "2025-12-25T09:30:00Z", "9999-12-31T23:59:60Z") + "\n",
                 0, 0, 1, 0},
        LineCase{"TheThirtyFirstOfFebruary",
                 with(GOOD, "2025-12-25T09:30:00Z", "2025-02-31T09:30:00Z") + "\n", 0, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
    const char* text;
    bool valid;
};

// A game's player is kept in its line and read back; a game without one has no such field, so
// its line is the one earlier programs wrote and read.
TEST(JournalRead, ThePlayerIsKeptOnlyWhereThereIsOne) {
    JournalEntry e = game(NOW, 5, {{"а", log_of(1, 0, {500})}});
    EXPECT_EQ(entry_line(e).find("player"), std::string::npos);
    e.player = "Маша";
    JournalRead r = read_journal_text(entry_line(e) + "\n" + GOOD + "\n");
    ASSERT_EQ(r.games.size(), 2u);
    EXPECT_EQ(r.games[0].player, "Маша");
    EXPECT_EQ(r.games[1].player, "");
}

TEST(JournalRead, DatesAreDaysOfTheirMonths) {
    const DateCase cases[] = {
        {"1970-01-01T00:00:00Z", true},  {"9999-12-31T23:59:59Z", true},
        {"9999-12-31T23:59:60Z", false}, {"2025-06-30T12:00:60Z", false},
        {"2024-02-29T00:00:00Z", true},  {"2000-02-29T00:00:00Z", true},
        {"2023-02-29T00:00:00Z", false}, {"2100-02-29T00:00:00Z", false},
        {"2025-02-31T00:00:00Z", false}, {"2025-04-31T00:00:00Z", false},
        {"2025-12-31T00:00:00Z", true},  {"2025-12-32T00:00:00Z", false},
        {"2025-13-01T00:00:00Z", false}, {"2025-00-10T00:00:00Z", false},
        {"1969-12-31T23:59:59Z", false}, {"2025-01-01T24:00:00Z", false},
        {"2025-01-01T00:00:00", false},  {"2025-01-01T00:00:00Z ", false},
    };
    for (const DateCase& c : cases) {
        auto t = parse_iso_time(c.text);
        EXPECT_EQ(t.has_value(), c.valid) << c.text;
        // What is read is written back the same.
        if (t) {
            EXPECT_EQ(iso_time(*t), c.text);
        }
    }
}

// A line of totals of the right shape, with its numbers as given.
std::string totals_line(const std::string& games, const std::string& modeGames,
                        const std::string& first = "\"2025-01-01T00:00:00Z\"",
                        const std::string& chars = "{}") {
    return "{\"version\":1,\"folded\":{\"games\":" + games + ",\"first\":" + first +
           ",\"last\":\"2025-02-01T00:00:00Z\",\"modes\":{\"1\":{\"games\":" + modeGames +
           ",\"best\":50,\"caught\":3,\"missed\":1}}},\"chars\":" + chars + "}\n";
}

struct TotalsCase {
    const char* name;
    std::string line;
    bool taken;        // read as the line of totals, else passed over as foreign
    int64_t modeGames; // the summary's games of mode 1, with the one game line
};

class JournalTotals : public ::testing::TestWithParam<TotalsCase> {};

// Whatever a line of totals holds, every reader takes it or passes it over without a throw,
// and counts never overflow.
TEST_P(JournalTotals, AreTakenOrPassedOverAndNeverThrow) {
    const TotalsCase& c = GetParam();
    JournalRead r = read_journal_text(c.line + GOOD + "\n");
    EXPECT_EQ(r.folded.has_value(), c.taken);
    EXPECT_EQ(r.foreign, c.taken ? 0 : 1);
    ASSERT_EQ(r.games.size(), 1u);
    json s;
    ASSERT_NO_THROW(s = journal_summary(r, NOW));
    EXPECT_EQ(s["modes"][0]["games"], c.modeGames);
    EXPECT_NO_THROW((void)stats_text(s, false));
    EXPECT_NO_THROW((void)report_page(s, false));
    for (int mode = 1; mode <= 5; ++mode) EXPECT_NO_THROW((void)practice_weights(r, mode));
    // Folded with enough games after it, the totals go on from what was taken.
    std::string text = c.line;
    for (int i = 0; i <= JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK; ++i) text += GOOD + "\n";
    std::string folded;
    ASSERT_TRUE(fold_journal_text(text, folded));
    JournalRead after = read_journal_text(folded);
    ASSERT_TRUE(after.folded.has_value());
    int64_t games = c.modeGames - 1 + JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK + 1;
    EXPECT_EQ(journal_summary(after, NOW)["modes"][0]["games"], std::min(games, COUNT_MAX));
}

const std::string MAX_COUNT_TEXT = std::to_string(COUNT_MAX);

INSTANTIATE_TEST_SUITE_P(
    Journal, JournalTotals,
    ::testing::Values(
        TotalsCase{"Whole", totals_line("7", "7"), true, 8},
        TotalsCase{"GamesNotANumber", "{\"version\":1,\"folded\":{\"games\":\"x\"},\"chars\":{}}\n",
                   false, 1},
        TotalsCase{
            "ModeGamesNotANumber",
            "{\"version\":1,\"folded\":{\"modes\":{\"1\":{\"games\":\"x\"}}},\"chars\":{}}\n",
            false, 1},
        TotalsCase{"ModeNotAnObject",
                   with(totals_line("7", "7"),
                        "{\"games\":7,\"best\":50,\"caught\":3,\"missed\":1}", "[7]"),
                   false, 1},
        TotalsCase{"FoldedNotAnObject", "{\"version\":1,\"folded\":[],\"chars\":{}}\n", false, 1},
        TotalsCase{"AModeOfNoGame", with(totals_line("7", "7"), "\"1\":{", "\"9\":{"), false, 1},
        TotalsCase{"AFieldMissing", with(totals_line("7", "7"), ",\"best\":50", ""), false, 1},
        TotalsCase{"NegativeCount", totals_line("7", "-7"), false, 1},
        TotalsCase{"AFractionalCount", totals_line("7", "7.5"), false, 1},
        TotalsCase{"CountOfAFloat", totals_line("1e300", "7"), false, 1},
        TotalsCase{"NoDate", totals_line("7", "7", "\"never\""), false, 1},
        TotalsCase{"ALeapSecond", totals_line("7", "7", "\"9999-12-31T23:59:60Z\""), false, 1},
        TotalsCase{"CharsOfTheWrongKind",
                   totals_line("7", "7", "\"2025-01-01T00:00:00Z\"", "{\"a\":{\"shown\":\"x\"}}"),
                   false, 1},
        TotalsCase{"CountsAtTheLargest", totals_line(MAX_COUNT_TEXT, MAX_COUNT_TEXT), true,
                   COUNT_MAX},
        TotalsCase{"CountsPastAnyInteger",
                   totals_line("18446744073709551615", "18446744073709551615"), true, COUNT_MAX},
        TotalsCase{
            "HugeCharacterCounts",
            totals_line("7", "7", "\"2025-01-01T00:00:00Z\"",
                        "{\"а\":{\"shown\":18446744073709551615,\"caught\":" + MAX_COUNT_TEXT +
                            ",\"missed\":9223372036854775807,\"reaction_ms\":[1],"
                            "\"confused\":{\"б\":18446744073709551615}}}"),
            true, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JournalRead, HugeCountsSaturateInTheSummary) {
    std::string chars = "{\"а\":{\"shown\":18446744073709551615,\"caught\":" + MAX_COUNT_TEXT +
                        ",\"missed\":" + MAX_COUNT_TEXT +
                        ",\"reaction_ms\":[1],\"confused\":{\"б\":" + MAX_COUNT_TEXT + "}}}";
    JournalRead r = read_journal_text(
        totals_line(MAX_COUNT_TEXT, MAX_COUNT_TEXT, "\"2025-01-01T00:00:00Z\"", chars) + GOOD +
        "\n");
    ASSERT_TRUE(r.folded.has_value());
    json s = journal_summary(r, NOW);
    EXPECT_EQ(s["games"], COUNT_MAX);
    EXPECT_EQ(s["chars"]["а"]["shown"], COUNT_MAX);
    EXPECT_EQ(s["chars"]["а"]["wrong"], COUNT_MAX);
    EXPECT_DOUBLE_EQ(s["chars"]["а"]["error_rate"].get<double>(), 1.0);
    EXPECT_EQ(s["confusions"][0]["count"], COUNT_MAX);
}

TEST(JournalRead, ATruncatedLastLineIsCountedApart) {
    // The same kind of fragment followed by a line break counts as damaged, as in CutInTheMiddle.
    // The missing line break at the very end of the text is what makes it truncated.
    std::string text = GOOD + "\n" + GOOD.substr(0, 40);
    JournalRead r = read_journal_text(text);
    EXPECT_EQ(r.games.size(), 1u);
    EXPECT_EQ(r.truncated, 1);
    EXPECT_EQ(r.damaged, 0);
    // A whole last line without its line break is a game all the same.
    EXPECT_EQ(read_journal_text(GOOD + "\n" + GOOD).games.size(), 2u);
}

TEST(JournalRead, AMissingFileIsAnEmptyJournal) {
    JournalRead r;
    // A leftover count from an earlier use: reading has to reset the result even when there is no
    // file to read.
    r.damaged = 5;
    EXPECT_TRUE(read_journal_file(scratch_dir() + "/none.jsonl", r));
    EXPECT_TRUE(r.games.empty());
    EXPECT_EQ(r.damaged, 0);
}

TEST(JournalSummary, TheHardestCharactersAndTheConfusionsComeFirst) {
    std::vector<JournalEntry> games = {
        game(NOW - 20 * DAY, 100,
             {{"ш", log_of(3, 1, {900, 1000, 1100}, {{"щ", 4}})},
              {"а", log_of(5, 0, {300, 400, 500, 600, 700})},
              {"о", log_of(3, 0, {1500, 1600, 1700}, {{"а", 1}})}}),
        game(NOW - 1 * DAY, 300,
             {{"ш", log_of(2, 0, {800, 800}, {{"щ", 3}, {"и", 1}})},
              {"а", log_of(4, 0, {300, 300, 300, 300})}}),
        game(NOW - 2 * DAY, 200, {{"я", log_of(1, 1, {2000})}}), // seen twice only
    };
    json s = journal_summary(read_journal_text(lines(games)), NOW);
    EXPECT_EQ(s["games"], 3);
    EXPECT_EQ(s["modes"][0]["games"], 3);
    EXPECT_EQ(s["modes"][0]["best"], 300);
    EXPECT_EQ(s["modes"][0]["characters"].size(), 32u);
    EXPECT_EQ(s["modes"][1]["games"], 0);
    // Ranked by the wrong tries with one wrong and one right added: ш, 1 taken and 8 wrong keys
    // in 5 + 1 + 8 tries, (9 + 1) / (14 + 2) = 0.625; я, 1 taken in 2, (1 + 1) / (2 + 2) = 0.5;
    // о, 1 wrong key in 4, 2 / 6. а never went wrong: it is no hard character at all.
    ASSERT_EQ(s["hardest"].size(), 3u);
    EXPECT_EQ(s["hardest"][0]["char"], "ш");
    EXPECT_DOUBLE_EQ(s["hardest"][0]["error_rate"].get<double>(), 0.643);
    EXPECT_EQ(s["hardest"][0]["median_ms"], 900);
    EXPECT_EQ(s["hardest"][1]["char"], "я");
    EXPECT_EQ(s["hardest"][2]["char"], "о");
    EXPECT_EQ(s["confusions"][0], json({{"expected", "ш"}, {"typed", "щ"}, {"count", 7}}));
    EXPECT_EQ(s["confusions"].size(), 3u);
    // The newest game first among the last ones, by start.
    EXPECT_EQ(s["recent"][0]["score"], 200);
    // This week: the two newest games.
    EXPECT_EQ(s["trend"]["week"]["games"], 2);
    EXPECT_EQ(s["trend"]["earlier"]["games"], 1);
    EXPECT_EQ(s["trend"]["earlier"]["median_ms"], 900);
    EXPECT_EQ(s["progress"].size(), 3u);
}

// Two children and a game from before names, in one journal: each child's summary holds that
// child's games alone, and the unnamed game (with the folded ones) stays with the unnamed.
TEST(JournalPlayers, EachPlayersSummaryHoldsOnlyThatPlayersGames) {
    JournalEntry masha = game(NOW - DAY, 300, {{"а", log_of(4, 0, {500, 600, 700, 800})}});
    masha.player = "Маша";
    JournalEntry petya = game(NOW - 2 * DAY, 40, {{"ш", log_of(1, 2, {900}, {{"щ", 2}})}});
    petya.player = "Петя";
    JournalEntry nobody = game(NOW - 3 * DAY, 70, {{"о", log_of(2, 0, {400, 450})}});
    std::string text = lines({masha, petya, masha, nobody});
    JournalRead r = read_journal_text(text);
    EXPECT_EQ(journal_players(r), (std::vector<std::string>{"Маша", "Петя"}));

    json one = player_summary(r, NOW, "Маша");
    EXPECT_EQ(one["player"], "Маша");
    EXPECT_EQ(one["games"], 2);
    EXPECT_EQ(one["modes"][0]["best"], 300);
    EXPECT_EQ(one["chars"].size(), 1u);
    EXPECT_EQ(one["chars"]["а"]["shown"], 8);
    EXPECT_FALSE(one.contains("players"));

    json all = player_summary(r, NOW, "");
    EXPECT_EQ(all["games"], 4);
    ASSERT_EQ(all["players"].size(), 3u);
    EXPECT_EQ(all["players"][0]["player"], "Маша");
    EXPECT_EQ(all["players"][1]["player"], "Петя");
    EXPECT_EQ(all["players"][1]["games"], 1);
    EXPECT_EQ(all["players"][1]["confusions"][0]["typed"], "щ");
    EXPECT_EQ(all["players"][1]["chars"].size(), 1u);
    EXPECT_TRUE(all["players"][2]["player"].is_null());
    EXPECT_EQ(all["players"][2]["games"], 1);
    EXPECT_EQ(all["players"][2]["modes"][0]["best"], 70);

    // A player the journal does not know has no games; a journal without names is as before.
    EXPECT_EQ(player_summary(r, NOW, "Вова")["games"], 0);
    EXPECT_FALSE(player_summary(read_journal_text(lines({nobody})), NOW, "").contains("players"));

    // The terminal: each under a heading of the name, and with --player that one alone.
    std::string apart = stats_text(all, false);
    size_t m = apart.find("Player: Маша"), p = apart.find("Player: Петя"),
           n = apart.find("Games without a player's name");
    ASSERT_NE(m, std::string::npos) << apart;
    ASSERT_NE(p, std::string::npos) << apart;
    ASSERT_NE(n, std::string::npos) << apart;
    EXPECT_LT(m, p);
    EXPECT_LT(p, n);
    EXPECT_NE(apart.find("ш → щ ×2", p), std::string::npos) << apart;
    EXPECT_EQ(apart.substr(m, p - m).find("ш → щ"), std::string::npos) << apart;
    std::string alone = stats_text(one, true);
    EXPECT_NE(alone.find("Игрок: Маша"), std::string::npos) << alone;
    EXPECT_EQ(alone.find("Петя"), std::string::npos) << alone;
}

// The smoothed ranking on the cases a parent saw go wrong: a character failed in its only try
// ranks above one failed once in thirty, and one never failed is never listed, however often.
TEST(JournalSummary, FewTriesThatWentWrongRankAboveManyThatWentRight) {
    std::vector<JournalEntry> games = {
        game(NOW - DAY, 10,
             {{"ь", log_of(0, 1, {})},                            // 2/3
              {"ж", log_of(1, 1, {700})},                         // 2/4
              {"ш", log_of(0, 0, {}, {{"щ", 2}})},                // 3/4
              {"а", log_of(29, 1, std::vector<int>(29, 400))},    // 2/32
              {"о", log_of(30, 0, std::vector<int>(30, 400))}})}; // never wrong
    games[0].chars["ш"].shown = 2; // two visitors answered with щ, still at the door at the end
    json s = journal_summary(read_journal_text(lines(games)), NOW);
    std::vector<std::string> order;
    for (const json& h : s["hardest"]) order.push_back(h["char"]);
    EXPECT_EQ(order, (std::vector<std::string>{"ш", "ь", "ж", "а"}));
}

// Each figure of the report from a journal small enough to add up by hand: two days of mode 1
// and one of mode 2, in the last week and before it (the clock's zone is UTC here).
TEST(JournalReport, EachDaysFiguresAreWhatTheJournalSays) {
    const char* zone = std::getenv("TZ");
    std::string was = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // NOW is 2025-12-25 09:30 UTC. Day one, 2025-12-10 (before the week): two games of mode 1,
    // 60 s and 120 s, 9 of 12 visitors let in. Day two, 2025-12-24: one game of 30 s, 4 of 5.
    JournalEntry a = game(NOW - 15 * DAY, 1, {{"а", log_of(3, 1, {300, 500, 700})}});
    a.seconds = 60;
    JournalEntry b =
        game(NOW - 15 * DAY + 600, 1,
             {{"а", log_of(4, 0, {100, 200, 800, 900})}, {"ш", log_of(2, 2, {1000, 1100})}});
    b.seconds = 120;
    JournalEntry c = game(NOW - DAY, 1, {{"ш", log_of(4, 1, {400, 600, 650, 2000})}});
    c.seconds = 30;
    JournalEntry d = game(NOW - DAY, 1, {{"q", log_of(0, 0, {})}});
    d.mode = 2;
    d.seconds = 0; // a game left at once: no minute of play, no visitor let in
    d.chars["q"].shown = 0;
    json s = journal_summary(read_journal_text(lines({a, b, c, d})), NOW);
    was.empty() ? unsetenv("TZ") : setenv("TZ", was.c_str(), 1);
    tzset();

    ASSERT_EQ(s["days"].size(), 3u) << s["days"].dump();
    const json& one = s["days"][0];
    EXPECT_EQ(one["date"], "2025-12-10");
    EXPECT_EQ(one["mode"], 1);
    EXPECT_EQ(one["games"], 2);
    // 3 + 4 + 2 = 9 let in over 3 minutes; 9 of 4 + 4 + 4 = 12 visitors; the middle of the
    // nine times 100 200 300 500 700 800 900 1000 1100 is 700.
    EXPECT_DOUBLE_EQ(one["per_minute"].get<double>(), 3.0);
    EXPECT_DOUBLE_EQ(one["let_in"].get<double>(), 0.75);
    EXPECT_EQ(one["median_ms"], 700);
    const json& two = s["days"][1];
    EXPECT_EQ(two["date"], "2025-12-24");
    EXPECT_EQ(two["mode"], 1);
    // 4 let in in half a minute; 4 of 5; 400 600 650 2000: the upper middle, 650.
    EXPECT_DOUBLE_EQ(two["per_minute"].get<double>(), 8.0);
    EXPECT_DOUBLE_EQ(two["let_in"].get<double>(), 0.8);
    EXPECT_EQ(two["median_ms"], 650);
    const json& none = s["days"][2];
    EXPECT_EQ(none["mode"], 2);
    EXPECT_TRUE(none["per_minute"].is_null());
    EXPECT_TRUE(none["let_in"].is_null());
    EXPECT_TRUE(none["median_ms"].is_null());

    // Each key this week and before: ш 1 of 5 wrong this week, 2 of 4 before; а not this week.
    EXPECT_DOUBLE_EQ(s["keys"]["ш"]["week"]["error_rate"].get<double>(), 0.2);
    EXPECT_DOUBLE_EQ(s["keys"]["ш"]["before"]["error_rate"].get<double>(), 0.5);
    EXPECT_TRUE(s["keys"]["а"]["week"].is_null());
    EXPECT_DOUBLE_EQ(s["keys"]["а"]["before"]["error_rate"].get<double>(), 0.125);

    // The opening sentences: the week 4 of 5 let in, before 9 of 12; ш the week's hardest.
    EXPECT_EQ(s["week"]["games"], 2);
    EXPECT_DOUBLE_EQ(s["week"]["let_in"].get<double>(), 0.8);
    EXPECT_DOUBLE_EQ(s["week"]["before_let_in"].get<double>(), 0.75);
    EXPECT_EQ(s["week"]["hard"], json({"ш"}));
    EXPECT_EQ(s["week"]["best"], json::array());

    // A journal of this week alone: nothing before to compare with.
    json fresh = journal_summary(read_journal_text(lines({c})), NOW);
    EXPECT_TRUE(fresh["week"]["before_let_in"].is_null());
    EXPECT_EQ(fresh["trend"]["earlier"]["games"], 0);
}

TEST(JournalSummary, AnEmptyJournalSaysSoInBothLanguages) {
    json s = journal_summary(read_journal_text("garbage\n"), NOW);
    EXPECT_EQ(s["games"], 0);
    // A journal can hold lines and still have no games; the line passed over is counted all the
    // same.
    EXPECT_EQ(s["skipped"]["damaged"], 1);
    EXPECT_NE(stats_text(s, false).find("No games"), std::string::npos);
    EXPECT_NE(stats_text(s, true).find("нет игр"), std::string::npos);
}

TEST(JournalStats, TheTerminalTextShowsConfusionsAndTheTrendInTheLocalesLanguage) {
    std::vector<JournalEntry> games = {
        game(NOW - DAY, 120, {{"ш", log_of(3, 0, {900, 1000, 1100}, {{"щ", 7}})}})};
    json s = journal_summary(read_journal_text(lines(games) + "oops\n"), NOW);
    std::string ru = stats_text(s, true), en = stats_text(s, false);
    EXPECT_NE(ru.find("ш → щ ×7"), std::string::npos) << ru;
    EXPECT_NE(en.find("ш → щ ×7"), std::string::npos) << en;
    EXPECT_NE(ru.find("Русские буквы"), std::string::npos) << ru;
    EXPECT_NE(en.find("Russian letters"), std::string::npos) << en;
    EXPECT_NE(ru.find("последние 7 дней"), std::string::npos);
    EXPECT_NE(en.find("last 7 days"), std::string::npos);
    EXPECT_NE(en.find("1 damaged"), std::string::npos) << en;
    EXPECT_EQ(en.find("Последние"), std::string::npos);
    // Times in the language's unit; the time before this journal had no games: no data.
    EXPECT_NE(ru.find("1000 мс"), std::string::npos) << ru;
    EXPECT_EQ(ru.find(" ms"), std::string::npos) << ru;
    EXPECT_NE(en.find("1000 ms"), std::string::npos) << en;
    EXPECT_NE(ru.find("раньше             игр: 0, нет данных"), std::string::npos) << ru;
    EXPECT_NE(en.find("before             games: 0, no data"), std::string::npos) << en;
}

TEST(JournalStats, ControlCharactersOfTheJournalReachTheTerminalEscaped) {
    // An escape sequence that would clear the screen, a bell, DEL, and the C1 control CSI.
    std::vector<JournalEntry> games = {game(NOW - DAY, 120,
                                            {{"\x1b[2J", log_of(3, 1, {900}, {{"\a\x7f", 2}})},
                                             {"\xc2\x9b"
                                              "31m",
                                              log_of(3, 1, {900})}})};
    std::string text = stats_text(journal_summary(read_journal_text(lines(games)), NOW), false);
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        EXPECT_TRUE(c >= 0x20 || c == '\n') << "byte " << int(c) << " at " << i;
        EXPECT_NE(c, 0x7F);
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        EXPECT_FALSE(c == 0xC2 && next >= 0x80 && next <= 0x9F) << "a C1 control at " << i;
    }
    EXPECT_NE(text.find("\\x1B[2J"), std::string::npos) << text;
    EXPECT_NE(text.find("\\x07\\x7F"), std::string::npos) << text;
    EXPECT_NE(text.find("\\u009B31m"), std::string::npos) << text;
}

TEST(JournalStats, TheLanguageFollowsTheLocale) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        // The cases fix the order of precedence: LC_ALL before LC_MESSAGES before LANG. In the
        // third, C in LC_ALL wins over a Russian LANG; in the fourth, a Russian LC_MESSAGES wins
        // over C in LANG. With none set the answer is not Russian.
        bool russian;
    } cases[] = {{nullptr, nullptr, "ru_RU.UTF-8", true},
                 {nullptr, nullptr, "en_GB.UTF-8", false},
                 {"C", nullptr, "ru_RU.UTF-8", false},
                 {nullptr, "ru_UA.UTF-8", "C", true},
                 {nullptr, nullptr, nullptr, false}};
    for (const Case& c : cases) {
        // A null removes the variable, so neither the case before nor the environment the tests
        // were started in leaks into this one.
        auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
        set("LC_ALL", c.all);
        set("LC_MESSAGES", c.messages);
        set("LANG", c.lang);
        EXPECT_EQ(locale_is_russian(), c.russian)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    // The environment belongs to the whole process, and program() hands LC_MESSAGES on to its
    // child unchanged.
    unsetenv("LC_ALL"), unsetenv("LC_MESSAGES"), unsetenv("LANG");
}

TEST(JournalReport, ThePageHoldsTheSummaryAndNothingThatEndsItsScript) {
    std::vector<JournalEntry> games = {game(NOW, 50, {{"а", log_of(1, 0, {400})}})};
    JournalRead r = read_journal_text(lines(games));
    json s = journal_summary(r, NOW);
    // Characters that would close the script element, or open a comment in it that hides its
    // end, if they were copied as they are.
    s["chars"]["</script><b>"] = json::object();
    s["chars"]["<!--<script>"] = json::object();
    s["hardest"].push_back({{"char", "<!--"}, {"error_rate", 1}, {"median_ms", 1}, {"shown", 9}});
    std::string page = report_page(s, true);
    EXPECT_EQ(page.find("</script><b>"), std::string::npos);
    EXPECT_EQ(page.find("<!--"), std::string::npos);
    size_t data = page.find("id=\"summary\">") + 13;
    EXPECT_EQ(page.substr(data, page.find("</script>", data) - data).find('<'), std::string::npos)
        << "no tag can open inside the data";
    EXPECT_NE(page.find("<html lang=\"ru\">"), std::string::npos);
    EXPECT_NE(page.find("KtotamProgress.render"), std::string::npos);
    EXPECT_EQ(page.find("http://"), page.find("http://www.w3.org/2000/svg")) << "no network";
    EXPECT_EQ(page.find("https://"), std::string::npos);
    size_t from = page.find("id=\"summary\">") + 13;
    json back = json::parse(page.substr(from, page.find("</script>", from) - from));
    EXPECT_EQ(back, s);
}

// A journal with more games than it keeps: the oldest are folded into one line of totals, the
// lines that are no games stay, the totals and best scores stay the same.
TEST(JournalFold, TheOldestGamesBecomeOneLineOfTotals) {
    std::vector<JournalEntry> games;
    int total = JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK + 1;
    for (int i = 0; i < total; ++i)
        games.push_back(game(NOW - (total - i) * 600, i == 3 ? 999 : i % 100,
                             {{"ш", log_of(1, i % 2, {500 + i % 7}, {{"щ", 1}})}}));
    std::string text = "not a game\n" + lines(games) + "{\"other\":true}\n";
    json before = journal_summary(read_journal_text(text), NOW);
    std::string folded;
    ASSERT_TRUE(fold_journal_text(text, folded));
    JournalRead after = read_journal_text(folded);
    EXPECT_EQ(static_cast<int>(after.games.size()), JOURNAL_KEEP_GAMES);
    EXPECT_TRUE(after.folded.has_value());
    EXPECT_EQ(after.damaged, 1);
    EXPECT_EQ(after.foreign, 1);
    EXPECT_EQ(after.games.front().started, games[total - JOURNAL_KEEP_GAMES].started);
    json s = journal_summary(after, NOW);
    EXPECT_EQ(s["games"], total);
    EXPECT_EQ(s["modes"], before["modes"]);
    EXPECT_EQ(s["chars"]["ш"]["shown"], before["chars"]["ш"]["shown"]);
    EXPECT_EQ(s["confusions"], before["confusions"]);
    EXPECT_EQ(s["first"], before["first"]);
    // Folding again changes nothing until the journal has grown again.
    std::string again;
    EXPECT_FALSE(fold_journal_text(folded, again));
    // And a second fold adds to the first one's totals.
    std::string grown =
        folded + lines(std::vector<JournalEntry>(JOURNAL_FOLD_SLACK + 1,
                                                 game(NOW, 5, {{"ш", log_of(1, 0, {1})}})));
    ASSERT_TRUE(fold_journal_text(grown, again));
    EXPECT_EQ(journal_summary(read_journal_text(again), NOW)["games"],
              total + JOURNAL_FOLD_SLACK + 1);
}

// The fold's threshold, one game either side of it, with the shortest lines a game can have:
// the file is folded from the first game past keep + slack, and then holds keep games.
TEST(JournalFold, TheFileIsFoldedFromTheFirstGamePastTheThreshold) {
    JournalEntry shortest;
    shortest.started = NOW;
    shortest.mode = 1;
    shortest.ended = "won";
    std::string line = entry_line(shortest) + "\n";
    for (int games :
         {JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK, JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK + 1}) {
        SCOPED_TRACE(games);
        bool due = games > JOURNAL_KEEP_GAMES + JOURNAL_FOLD_SLACK;
        std::string text;
        for (int i = 0; i < games; ++i) text += line;
        std::string out;
        EXPECT_EQ(fold_journal_text(text, out), due);
        std::string path = scratch_dir() + "/journal.jsonl";
        std::ofstream(path, std::ios::binary) << text;
        EXPECT_TRUE(fold_journal_file(path));
        JournalRead r;
        ASSERT_TRUE(read_journal_file(path, r));
        EXPECT_EQ(r.folded.has_value(), due);
        EXPECT_EQ(static_cast<int>(r.games.size()), due ? JOURNAL_KEEP_GAMES : games);
        EXPECT_EQ(journal_summary(r, NOW)["games"], games);
    }
}

// A character's reaction times in the line of totals: the latest FOLDED_REACTIONS of them.
TEST(JournalFold, TheTotalsKeepTheLatestReactionTimes) {
    std::vector<JournalEntry> games;
    constexpr int FOLDED = static_cast<int>(FOLDED_REACTIONS) + 1;
    for (int i = 0; i < FOLDED + 2; ++i)
        games.push_back(game(NOW + i, 1, {{"а", log_of(1, 0, {i})}}));
    std::string out;
    ASSERT_TRUE(fold_journal_text(lines(games), out, 2, 0));
    JournalRead r = read_journal_text(out);
    ASSERT_TRUE(r.folded.has_value());
    std::vector<int> latest;
    for (int i = 1; i < FOLDED; ++i) latest.push_back(i);
    EXPECT_EQ(r.folded->chars.at("а").reactionMs, latest);
    EXPECT_EQ(r.folded->chars.at("а").shown, FOLDED);
    EXPECT_EQ(r.folded->folded.first, iso_time(NOW));
    EXPECT_EQ(r.folded->folded.last, iso_time(NOW + FOLDED - 1));
}

} // namespace

namespace {

// The status is the exit code, or -1 when the program couldn't be started or didn't exit normally;
// out holds standard output and standard error mixed.
struct Outcome {
    int status;
    std::string out;
};

// The program with the arguments, its data folder in dir (no art files in the current
// directory: the journal is the player's), the locale given.
Outcome program(const std::string& dir, const std::string& args, const char* lang = "C") {
    // A cross-built program runs under the build's emulator (KTOTAM_EMULATOR, else empty).
    std::string command = "cd '" + dir + "' && XDG_DATA_HOME='" + dir +
                          "/data' LC_ALL= LANG=" + lang + " " KTOTAM_EMULATOR " '" +
                          KTOTAM_PROGRAM + "' " + args + " 2>&1";
    Outcome r{-1, ""};
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // Reads to the end before pclose, so a long output can't leave the child waiting on a full
    // pipe.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    int ws = pclose(p);
    // pclose gives a wait status, not an exit code, so it has to be unpacked first.
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return r;
}

TEST(JournalCommands, StatsAndReportReadALongDamagedJournal) {
    std::string dir = scratch_dir();
    std::filesystem::create_directories(dir + "/data/ktotam");
    // One damaged line and one foreign one, for the counts expected in the output.
    std::string text = "garbage\n{\"version\":7}\n";
    // One game an hour going back from NOW, so the lines run from newest to oldest. Each has 2
    // wrong keys, which gives the 20000 confusions expected below.
    for (int i = 0; i < 10000; ++i)
        text +=
            entry_line(game(NOW - i * 3600, i % 500, {{"ш", log_of(3, 1, {800}, {{"щ", 2}})}})) +
            "\n";
    text += GOOD.substr(0, 30); // the last line cut short
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before the program starts.
    std::ofstream(dir + "/data/ktotam/ktotam-journal.jsonl") << text;

    Outcome en = program(dir, "--stats");
    EXPECT_EQ(en.status, 0) << en.out;
    EXPECT_NE(en.out.find("Lines passed over: 1 damaged, 1 foreign, 1 cut short"),
              std::string::npos)
        << en.out;
    EXPECT_NE(en.out.find("ш → щ ×20000"), std::string::npos) << en.out;
    Outcome ru = program(dir, "--stats", "ru_RU.UTF-8");
    EXPECT_NE(ru.out.find("Пропущено строк"), std::string::npos) << ru.out;

    Outcome js = program(dir, "--stats --json");
    ASSERT_EQ(js.status, 0);
    // Parsing without exceptions gives a discarded value on bad input, so the next check can show
    // the start of the output. As standard error is mixed in, a stray message there would fail it
    // too.
    json s = json::parse(js.out, nullptr, false);
    ASSERT_FALSE(s.is_discarded()) << js.out.substr(0, 200);
    EXPECT_EQ(s["games"], 10000);
    EXPECT_EQ(s["skipped"]["truncated"], 1);

    // The relative name lands in dir, because program() changes to that folder first.
    Outcome report = program(dir, "--report progress.html");
    EXPECT_EQ(report.status, 0) << report.out;
    std::ifstream page(dir + "/progress.html");
    std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("KtotamProgress"), std::string::npos);
    // The journal itself is only read.
    std::ifstream again(dir + "/data/ktotam/ktotam-journal.jsonl");
    // Compared byte by byte: the damaged lines and the cut end must still be there, so reading
    // neither repairs nor folds the file.
    EXPECT_EQ(
        std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
        text);
}

// --player picks one child's games for the terminal and for the page.
TEST(JournalCommands, StatsAndReportOfOnePlayer) {
    std::string dir = scratch_dir();
    std::filesystem::create_directories(dir + "/data/ktotam");
    JournalEntry masha = game(NOW - DAY, 300, {{"а", log_of(4, 0, {500})}});
    masha.player = "Маша";
    JournalEntry petya = game(NOW - DAY, 40, {{"ш", log_of(1, 2, {900}, {{"щ", 2}})}});
    petya.player = "Петя";
    std::ofstream(dir + "/data/ktotam/ktotam-journal.jsonl") << lines({masha, petya});

    Outcome js = program(dir, "--stats --json --player Петя");
    ASSERT_EQ(js.status, 0) << js.out;
    json s = json::parse(js.out, nullptr, false);
    ASSERT_FALSE(s.is_discarded()) << js.out.substr(0, 200);
    EXPECT_EQ(s["player"], "Петя");
    EXPECT_EQ(s["games"], 1);
    EXPECT_EQ(s["modes"][0]["best"], 40);

    Outcome text = program(dir, "--stats");
    EXPECT_NE(text.out.find("Player: Маша"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Player: Петя"), std::string::npos) << text.out;

    ASSERT_EQ(program(dir, "--player Маша --report one.html").status, 0);
    std::ifstream page(dir + "/one.html");
    std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("\"player\":\"Маша\""), std::string::npos);
    EXPECT_EQ(html.find("Петя"), std::string::npos);
}

TEST(JournalCommands, ABadReportOrNoJournalEndsClearly) {
    std::string dir = scratch_dir();
    Outcome none = program(dir, "--stats");
    // An empty journal is no failure, so the status is 0. A command line that makes no sense, such
    // as --report without a file or --json alone, gives 2, and a page that can't be written gives
    // 1.
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.out.find("No games in the journal yet."), std::string::npos) << none.out;
    EXPECT_EQ(program(dir, "--report").status, 2);
    EXPECT_EQ(program(dir, "--json").status, 2);
    Outcome unwritable = program(dir, "--report /no/such/folder/page.html");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.out.find("cannot be written"), std::string::npos) << unwritable.out;
}

// The record file's paths of the longest lengths the system takes (up to 4,095 bytes): the
// journal beside it has a path 9 bytes longer, past what the system takes whole, and is kept
// and read all the same.
TEST(JournalCommands, TheJournalBesideTheLongestRecordPathsIsKeptAndRead) {
    std::string dir = scratch_dir();
    const std::string tail = "/ktotam/" + std::string(RECORD_FILE);
    for (size_t length : {size_t{4086}, size_t{4087}, size_t{4091}, size_t{4094}, size_t{4095}}) {
        SCOPED_TRACE(length);
        // A data folder of folders of up to 200 letters, making the record path that long.
        std::string data = dir + "/" + std::to_string(length);
        while (data.size() + tail.size() < length)
            data += "/" +
                    std::string(std::min<size_t>(200, length - tail.size() - data.size() - 1), 'd');
        ASSERT_EQ(data.size() + tail.size(), length);
        std::string journal = journal_beside(data + tail);
        ASSERT_TRUE(sys_make_folders_for(journal.c_str()));
        std::string line = GOOD + "\n";
        ASSERT_TRUE(sys_append_file(journal.c_str(), line.data(), line.size()))
            << sys_file_problem();
        JournalRead r;
        ASSERT_TRUE(read_journal_file(journal, r)) << sys_file_problem();
        EXPECT_EQ(r.games.size(), 1u);
        // And the program finds it beside the record file.
        std::string command = "cd '" + dir;
        command += "' && XDG_DATA_HOME='";
        command += data;
        command += "' LC_ALL= LANG=C " KTOTAM_EMULATOR " '";
        command += KTOTAM_PROGRAM;
        command += "' --stats --json 2>&1";
        std::FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << out;
        json s = json::parse(out, nullptr, false);
        EXPECT_EQ(s.is_object() ? s["games"] : json(), 1) << out.substr(0, 300);
    }
}

} // namespace
