// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of the programs' command lines: what every option sets, which program takes
// it, which request wins, and the command lines it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "tests/unit/case_names.h"

namespace {

// The record a command line gives, as text, so that a case names all of it at once and a
// field set by the wrong option shows.
std::string describe(const Options& o) {
    // The numeric value of the request picks the word, so these five words must stand in the order
    // of the enumerators. A request added to the enum needs its word here, or the lookup reads
    // past the end of the array.
    const char* requests[] = {"play", "stats", "report", "version", "help"};
    // A field is written only when it differs from its default, in this fixed order and not in
    // that of the command line: "--practice --fullscreen" gives "play fullscreen practice".
    // Defaults leave no trace, so "--limit 0000 --time 00" shows "limit=0" but no time. The
    // directories are compared with "." and not with an empty string, so an empty one still shows,
    // as " dir=". The program's own name is left out; read() checks it.
    return std::string(requests[static_cast<int>(o.request)]) +
           (o.platform.fullscreen ? " fullscreen" : "") + (o.practice ? " practice" : "") +
           (o.json ? " json" : "") + (o.sound ? " sound" : "") + (o.voice ? " voice" : "") +
           (o.hints == HintsChoice::All ? " hints" : "") +
           (o.hints == HintsChoice::Mistakes ? " hints=mistakes" : "") +
           (o.report.empty() ? "" : " report=" + o.report) + (o.dir == "." ? "" : " dir=" + o.dir) +
           (o.snapDir == "." ? "" : " snap-dir=" + o.snapDir) +
           (o.startTime == 0 ? "" : " time=" + std::to_string(o.startTime)) +
           (o.limitMs == 3600000 ? "" : " limit=" + std::to_string(o.limitMs)) +
           (o.script.empty() ? "" : " script=" + o.script) +
           (o.player.empty() ? "" : " player=" + o.player);
}

// One row of the table: a command line and the single text that sums up its outcome, whether it
// was taken or refused.
struct LineCase {
    const char* what;
    Program program;
    // Held as strings because some rows compute their arguments, such as LONGEST_RUN_MS + 1, and
    // each row must own that text until its test runs.
    std::vector<std::string> args; // after the program's own name
    // Null marks a row whose record holds text built at run time, which a plain pointer could not
    // own. The test then looks for the second argument in the record instead.
    const char* want;              // describe() of the record, or "refused: WHAT 'WORD'"
};

// Both outcomes come back as one string, so the table needs a single column for what is expected.
// A refusal starts with "refused: ", which no record does.
std::string read(Program program, const std::vector<std::string>& args) {
    // The first entry stands for the program's name, so the arguments begin at index 1. No null
    // follows the last entry, as it would in main's argv: the count passed along is what ends the
    // list.
    std::vector<const char*> argv = {"/usr/games/ktotam"};
    // These pointers borrow the caller's strings, which outlive the call and the description made
    // from it.
    for (const std::string& a : args) argv.push_back(a.c_str());
    Options options;
    CommandLineError error;
    // After a refusal only the error is looked at, not the record. The word is the one at fault,
    // which for a bad value is its option: "--limit +5" gives "a bad value for '--limit'". With no
    // script to run there is no such word, and the text ends in ''.
    if (!read_command_line(program, static_cast<int>(argv.size()), argv.data(), options, error))
        return "refused: " + std::string(error.what) + " '" + error.word + "'";
    // describe() leaves this field out, so it is checked here for every line that is taken. It has
    // to be an EXPECT: gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_STREQ(options.platform.program, "/usr/games/ktotam");
    return describe(options);
}

// Forty Russian letters: eighty bytes, as long a name as the journal keeps.
const std::string FORTY_LETTERS = [] {
    std::string name;
    // The letter takes two bytes in UTF-8. The row that adds an "a" is therefore 41 letters and 81
    // bytes, the smallest step past the limit.
    for (int i = 0; i < 40; ++i) name += "ж";
    return name;
}();
// The largest limit taken; the table also tries this number plus one, so both sides of the bound
// are held.
const std::string LONGEST = std::to_string(LONGEST_RUN_MS);
// The start is in seconds and the run in milliseconds, hence the division. A start this late plus
// the longest run comes to INT64_MAX exactly: were the longest run 5000 ms, the latest start would
// be INT64_MAX - 5.
const std::string LATEST_START = std::to_string(INT64_MAX - LONGEST_RUN_MS / 1000);
// One second later is the first start refused. With a longest run of at least a second it still
// fits in 64 bits, so the row tests the range and not the reading of an oversized number.
const std::string PAST_LATEST_START = std::to_string(INT64_MAX - LONGEST_RUN_MS / 1000 + 1);

// Refusals are compared word for word, so a changed message in the reader has to be changed here
// too. The rows do not depend on each other or on their order.
std::vector<LineCase> cases() {
    const Program G = Program::Game, P = Program::Page, R = Program::Replay;
    // Some rules show only when rows are compared. The winning request is help, then version,
    // report and stats, yet the loser's value stays in the record, as in "version report=r.html".
    // An empty value is refused for --report, --player and --limit but taken for --dir. --hints
    // takes a value only after "=", while --report takes its file as the next word. An empty first
    // argument leaves the script still to be given, so "b" after it is taken, but after "a" it is
    // refused.
    return {
        // Each option alone, and none: the defaults are a game, windowed, no practice.
        {"game no options", G, {}, "play"},
        {"game fullscreen", G, {"--fullscreen"}, "play fullscreen"},
        {"game practice", G, {"--practice"}, "play practice"},
        {"game stats", G, {"--stats"}, "stats"},
        {"game stats json", G, {"--stats", "--json"}, "stats json"},
        {"game json then stats", G, {"--json", "--stats"}, "stats json"},
        {"game report", G, {"--report", "r.html"}, "report report=r.html"},
        {"game help", G, {"--help"}, "help"},
        {"game h", G, {"-h"}, "help"},
        {"game version", G, {"--version"}, "version"},
        {"game sound", G, {"--sound"}, "play sound"},
        {"game voice", G, {"--voice"}, "play voice"},
        // The helpers bring the sound and the voice with them.
        {"game hints", G, {"--hints"}, "play sound voice hints"},
        {"game hints after mistakes", G, {"--hints=mistakes"}, "play sound voice hints=mistakes"},
        {"page hints", P, {"--hints"}, "play sound voice hints"},
        {"replay hints", R, {"--hints", "s.replay"}, "play sound voice hints script=s.replay"},
        {"the later hints win",
         G,
         {"--hints", "--hints=mistakes"},
         "play sound voice hints=mistakes"},
        {"hints of another kind",
         G,
         {"--hints=always"},
         "refused: unknown option '--hints=always'"},
        {"hints with a value apart",
         G,
         {"--hints", "mistakes"},
         "refused: unexpected argument 'mistakes'"},
        {"game options together", G, {"--practice", "--fullscreen"}, "play fullscreen practice"},
        // A player's name: for a game, and for the journal's pages; a line of plain text only.
        {"game player", G, {"--player", "Маша"}, "play player=Маша"},
        {"player with stats", G, {"--stats", "--player", "Петя"}, "stats player=Петя"},
        {"player with report", G, {"--player", "Bo", "--report", "r"}, "report report=r player=Bo"},
        {"player of 40 letters", G, {"--player", FORTY_LETTERS}, nullptr},
        {"player missing", G, {"--player"}, "refused: no name for '--player'"},
        {"player empty", G, {"--player", ""}, "refused: no name for '--player'"},
        {"player of 41 letters",
         G,
         {"--player", FORTY_LETTERS + "a"},
         "refused: a bad value for '--player'"},
        {"player with a line break",
         G,
         {"--player", "Ma\nsha"},
         "refused: a bad value for '--player'"},
        {"player with an escape",
         G,
         {"--player", "\x1b[2J"},
         "refused: a bad value for '--player'"},
        {"player not UTF-8",
         G,
         {"--player", "\xcc\xe0\xf8\xe0"},
         "refused: a bad value for '--player'"},
        {"page player", P, {"--player", "Маша", "--practice"}, "play practice player=Маша"},
        {"replay player", R, {"--player", "Маша", "x"}, "play script=x player=Маша"},
        // Of two requests, one wins whatever their order.
        {"help over version", G, {"--version", "--help"}, "help"},
        {"help before version", G, {"--help", "--version"}, "help"},
        {"version over report", G, {"--version", "--report", "r.html"}, "version report=r.html"},
        {"report over stats", G, {"--stats", "--report", "r.html"}, "report report=r.html"},
        {"report before stats", G, {"--report", "r.html", "--stats"}, "report report=r.html"},
        {"json with help", G, {"--json", "--help"}, "help json"},
        // What the game refuses.
        {"unknown option", G, {"--bogus"}, "refused: unknown option '--bogus'"},
        {"option with a value glued", G, {"--help=yes"}, "refused: unknown option '--help=yes'"},
        {"short unknown", G, {"-x"}, "refused: unknown option '-x'"},
        {"an argument", G, {"play"}, "refused: unexpected argument 'play'"},
        {"an empty argument", G, {""}, "refused: unexpected argument ''"},
        {"argument after an option",
         G,
         {"--fullscreen", "extra"},
         "refused: unexpected argument 'extra'"},
        {"report without file", G, {"--report"}, "refused: no file for '--report'"},
        {"report with empty file", G, {"--report", ""}, "refused: no file for '--report'"},
        {"json alone", G, {"--json"}, "refused: --json goes with --stats, not alone: '--json'"},
        {"json with a game",
         G,
         {"--json", "--practice"},
         "refused: --json goes with --stats, not alone: '--json'"},
        {"json with report",
         G,
         {"--stats", "--json", "--report", "r.html"},
         "refused: --json goes with --stats, not alone: '--json'"},
        {"replay option in the game", G, {"--limit", "5"}, "refused: unknown option '--limit'"},
        // The page takes what its check boxes pass, nothing that prints.
        {"page no options", P, {}, "play"},
        {"page practice", P, {"--practice"}, "play practice"},
        {"page stats", P, {"--stats"}, "refused: unknown option '--stats'"},
        {"page help", P, {"--help"}, "refused: unknown option '--help'"},
        // ktotam-replay: its script, its own options and the game's.
        {"replay script", R, {"s.replay"}, "play script=s.replay"},
        {"replay every option",
         R,
         {"--dir", "d", "--snap-dir", "s", "--time", "7", "--limit", "9", "x.replay"},
         "play dir=d snap-dir=s time=7 limit=9 script=x.replay"},
        {"replay script first", R, {"x.replay", "--limit", "9"}, "play limit=9 script=x.replay"},
        {"replay the game's options",
         R,
         {"--practice", "--fullscreen", "x.replay"},
         "play fullscreen practice script=x.replay"},
        {"replay stats needs no script", R, {"--dir", "d", "--stats"}, "stats dir=d"},
        {"replay report", R, {"--report", "r.html"}, "report report=r.html"},
        {"replay empty dir taken", R, {"--dir", "", "x"}, "play dir= script=x"},
        {"replay numbers with zeros",
         R,
         {"--limit", "0000", "--time", "00", "x"},
         "play limit=0 script=x"},
        {"replay longest limit", R, {"--limit", LONGEST, "x"}, nullptr},
        {"replay latest start", R, {"--time", LATEST_START, "x"}, nullptr},
        {"replay no script", R, {}, "refused: no script to run ''"},
        {"replay no script with options", R, {"--practice"}, "refused: no script to run ''"},
        {"replay two scripts", R, {"a", "b"}, "refused: unexpected argument 'b'"},
        {"replay empty then script", R, {"", "b"}, "play script=b"},
        {"replay value missing", R, {"x", "--limit"}, "refused: no value for '--limit'"},
        {"replay dir missing", R, {"x", "--dir"}, "refused: no value for '--dir'"},
        {"replay limit not a number",
         R,
         {"--limit", "soon", "x"},
         "refused: a bad value for '--limit'"},
        {"replay limit empty", R, {"--limit", "", "x"}, "refused: no value for '--limit'"},
        {"replay limit signed", R, {"--limit", "+5", "x"}, "refused: a bad value for '--limit'"},
        {"replay negative time", R, {"--time", "-1", "x"}, "refused: a bad value for '--time'"},
        {"replay limit past the clock",
         R,
         {"--limit", std::to_string(LONGEST_RUN_MS + 1), "x"},
         "refused: a bad value for '--limit'"},
        {"replay time past the calendar",
         R,
         {"--time", PAST_LATEST_START, "x"},
         "refused: a bad value for '--time'"},
        {"replay limit past 64 bits",
         R,
         {"--limit", "99999999999999999999", "x"},
         "refused: a bad value for '--limit'"},
        {"replay unknown", R, {"--bogus", "x"}, "refused: unknown option '--bogus'"},
        {"replay json alone",
         R,
         {"--json", "x"},
         "refused: --json goes with --stats, not alone: '--json'"},
    };
}

// The fixture has no state of its own; read() makes a new record and error for each row.
class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, GivesItsRecordOrItsRefusal) {
    const LineCase& c = GetParam();
    std::string got = read(c.program, c.args);
    // This tests the pointer, not the text. In a row without an expected text the record must
    // begin with "play ", which rules out a refusal, and contain the value given.
    if (c.want) {
        EXPECT_EQ(got, c.want);
    } else {
        // The largest numbers taken are taken as they are.
        EXPECT_EQ(got.rfind("play ", 0), 0u) << got;
        // The second argument is the value after its option, so a row with a null text needs at
        // least two arguments, in that order.
        EXPECT_NE(got.find(c.args[1]), std::string::npos) << got;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, ::testing::ValuesIn(cases()), NamedByWhat());

// A record read once is a fresh one: nothing of an earlier command line stays.
TEST(CommandLineRecord, IsReadAfresh) {
    Options options;
    // A flag and a string are set beforehand, and the line below has no options that could
    // overwrite them. Only a reset by the reader itself can clear them.
    options.practice = true;
    options.report = "old.html";
    const char* argv[] = {"ktotam"};
    CommandLineError error;
    // An ASSERT, because the record means nothing to the checks below if the line was refused.
    ASSERT_TRUE(read_command_line(Program::Game, 1, argv, options, error));
    // Anything left over would show here as " practice" or " report=old.html".
    EXPECT_EQ(describe(options), "play");
    // The name differs from the one read() uses, so it must have come from this argv.
    EXPECT_STREQ(options.platform.program, "ktotam");
}

} // namespace
