// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of a whole game played in virtual time: a player who reads the sign at the door
// types known keys at known times after it, and the journal's entry must tell exactly what it
// did; the same game without the journal must look and end the same, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/state.h"
#include "gfx/cp866.h"
#include "journal/entry.h"
#include "journal/journal.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sys/keyboard.h"
#include "sys/services.h"
#include "tests/unit/test_support.h"
#include "tools/bot.h"
#include "tools/headless_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int64_t START_TIME = 1766655000; // 2025-12-25T09:30:00Z
constexpr uint16_t MODE = 2;               // Latin lower case: menus 2, then 1

// What the player does with one visitor, from the moment its sign shows at the door. A frame
// lasts 3 ticks (about 165 ms) and reads the last key typed in it, so a key typed 80 ms after
// the sign is read one frame after the visitor arrived, 250 ms two frames, 420 ms three, 580 ms
// four: 3, 6, 9 and 12 ticks.
struct Visit {
    struct Key {
        int atMs;
        int wrong; // 0: the right key; n: the n-th character after it in the row; -1: Backspace
    };
    std::vector<Key> keys;
    int reactionMs;  // -1: never let in, taken away
    int wrongFrames; // frames that end with a wrong key read (the game's own count)
};

const std::vector<Visit> VISITS = {
    {{{250, 0}}, 330, 0}, {{{80, 1}, {420, 0}}, 495, 2},
    {{}, -1, 0},          {{{60, 1}, {230, 2}, {580, 0}}, 659, 3},
    {{{80, -1}}, -1, 1}, // Backspace ends the game; it counts as a wrong key
};

uint8_t row_char(uint8_t target, int after) {
    const char* row = charSets[MODE - 1].data();
    int n = char_set_length(MODE);
    int at = 0;
    while (at < n && static_cast<uint8_t>(row[at]) != target) ++at;
    return static_cast<uint8_t>(row[(at + after) % n]);
}

uint64_t display_hash() {
    uint64_t h = 1469598103934665603ull;
    const uint8_t* d = platform_display();
    for (int i = 0; i < PLATFORM_PIXELS; ++i) h = (h ^ d[i]) * 1099511628211ull;
    const uint8_t* dac = headless_dac();
    for (int i = 0; i < PLATFORM_DAC_BYTES; ++i) h = (h ^ dac[i]) * 1099511628211ull;
    return h;
}

void at_ms(uint64_t ms, uint16_t word) {
    headless_at(ms * 1000, [word] { headless_push_key(word); });
}

// Plays the whole program in dir (which holds the art files): title, menus, the visits, the
// results with a name for the table, no second game. Returns what a run shows: its status and
// end, the picture each time a sign was first seen, the record file, the journal, the
// characters seen.
json play(const std::string& dir, bool withJournal, bool practice) {
    if (chdir(dir.c_str()) != 0) return {{"error", "no dir"}};
    // What the run says on standard error, kept for the outcome.
    std::fflush(stderr);
    int said = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (said < 0 || dup2(said, 2) < 0) return {{"error", "no stderr"}};
    fresh_machine(START_TIME);
    headless_set_limit(600ull * 1000000);
    bot_reset();
    if (withJournal) journal_start(dir + "/" + JOURNAL_FILE);
    if (practice) journal_practice(dir + "/" + JOURNAL_FILE);
    // The practice game is also a named player's, the faithful one nobody's.
    if (withJournal && practice) journal_set_player("Маша");
    const std::pair<uint64_t, uint16_t> menus[] = {{4000, KEYWORD_ENTER},
                                                   {7000, KEYWORD_ENTER},
                                                   {10000, KEYWORD_ENTER},
                                                   {13000, '2'},
                                                   {16000, '1'}};
    for (auto [ms, word] : menus) at_ms(ms, word);
    json seen = json::array(), pictures = json::array();
    size_t visit = 0;
    bool signShown = false;
    headless_set_observer([&] {
        bot_observe(); // it learns the alphabet from the menus
        int c = bot_read_sign(91, 144);
        if (c < 0) {
            signShown = false;
            return;
        }
        if (signShown || visit >= VISITS.size()) return;
        signShown = true;
        uint64_t now = headless_now_us() / 1000;
        auto target = static_cast<uint8_t>(c);
        seen.push_back(target);
        pictures.push_back(std::to_string(display_hash()));
        for (const Visit::Key& k : VISITS[visit].keys) {
            uint16_t word = k.wrong < 0 ? uint16_t{KEYWORD_BACKSPACE} : row_char(target, k.wrong);
            at_ms(now + static_cast<uint64_t>(k.atMs), word);
            if (k.wrong < 0) {
                // The results: a name for the table, Enter, any key after the table, and no
                // second game.
                at_ms(now + 20000, 'A');
                at_ms(now + 20100, 'b');
                at_ms(now + 22000, KEYWORD_ENTER);
                at_ms(now + 25000, KEYWORD_SPACE);
                at_ms(now + 28000, static_cast<uint8_t>(cp866("Н").bytes[0]));
            }
        }
        ++visit;
    });
    int status = run_program();
    headless_set_observer(nullptr);
    json out = {{"status", status},
                {"end_ms", headless_now_us() / 1000},
                {"seen", seen},
                {"pictures", pictures}};
    std::string bytes;
    if (fs::is_regular_file(dir + "/ZARN1-R.REC")) {
        std::ifstream record(dir + "/ZARN1-R.REC", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(record), std::istreambuf_iterator<char>());
    }
    out["record_file"] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    std::ifstream journal(dir + "/" + JOURNAL_FILE);
    std::string text((std::istreambuf_iterator<char>(journal)), std::istreambuf_iterator<char>());
    out["journal"] = text;
    std::fflush(stderr);
    std::ifstream err(dir + "/stderr.txt");
    out["notice"] = headless_notice();
    out["stderr"] =
        std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    return out;
}

// The run in a child process, in a folder of its own; prepare(dir) first, there.
json play_in_child(bool withJournal, bool practice = false,
                   const std::function<void(const std::string&)>& prepare = nullptr) {
    std::string dir = scratch_dir() + (withJournal ? "/on" : "/off");
    fs::create_directories(dir);
    for (const char* name : {"zarn1-h.pic", "zarn1-1.pic"})
        fs::copy_file(fs::path(data_dir()) / name, fs::path(dir) / name);
    std::string outcome = in_child(
        [&] {
            if (prepare) prepare(dir);
            return play(dir, withJournal, practice).dump();
        },
        120);
    json j = json::parse(outcome, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << outcome;
    return j;
}

class JournalPlay : public ::testing::TestWithParam<bool> {};

TEST_P(JournalPlay, TheEntryTellsExactlyWhatThePlayerDid) {
    bool practice = GetParam();
    json run = play_in_child(true, practice);
    ASSERT_TRUE(run.is_object());
    ASSERT_EQ(run["status"], 0);
    ASSERT_EQ(run["seen"].size(), VISITS.size()) << run.dump();
    std::string text = run["journal"];
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    ASSERT_EQ(text.find('\n'), text.size() - 1) << "one game, one line:\n" << text;
    json line = json::parse(text);

    // What the player did, tallied by character.
    struct Tally {
        int shown = 0, caught = 0, missed = 0;
        std::vector<int> reactions;
        std::map<std::string, int> confused;
    };
    std::map<std::string, Tally> expected;
    int caught = 0, missed = 0, wrongFrames = 0, wrongTyped = 0, icons = 0;
    for (size_t i = 0; i < VISITS.size(); ++i) {
        auto target = run["seen"][i].get<uint8_t>();
        Tally& t = expected[character_utf8(target)];
        ++t.shown;
        const Visit& v = VISITS[i];
        wrongFrames += v.wrongFrames;
        for (const Visit::Key& k : v.keys)
            if (k.wrong > 0) {
                ++wrongTyped;
                ++t.confused[character_utf8(row_char(target, k.wrong))];
            }
        bool endsGame = !v.keys.empty() && v.keys.back().wrong < 0;
        if (v.reactionMs >= 0) {
            ++t.caught, ++caught, ++icons;
            t.reactions.push_back(v.reactionMs);
        } else if (!endsGame) {
            ++t.missed, ++missed;
            icons = std::max(0, icons - 1);
        }
    }
    EXPECT_EQ(line["version"], 1);
    EXPECT_EQ(line["mode"], MODE);
    EXPECT_EQ(line["caught"], caught);
    EXPECT_EQ(line["missed"], missed);
    EXPECT_EQ(line["wrong"], wrongFrames);
    EXPECT_EQ(line["keystrokes_wrong"], wrongTyped);
    int score = 14 * icons - 20 * missed - wrongFrames;
    EXPECT_EQ(line["score"], score);
    EXPECT_EQ(line["record"], true);
    EXPECT_EQ(line["ended"], "backspace");
    EXPECT_EQ(line["practice"], practice);
    EXPECT_EQ(line.contains("player"), practice);
    EXPECT_EQ(line.value("player", ""), practice ? "Маша" : "");
    auto started = parse_iso_time(line["started"].get<std::string>());
    ASSERT_TRUE(started);
    EXPECT_GE(*started, START_TIME + 16); // after the menus
    EXPECT_LE(*started, START_TIME + 30);
    EXPECT_GT(line["seconds"].get<int>(), 5);
    ASSERT_EQ(line["chars"].size(), expected.size()) << line["chars"].dump();
    for (const auto& [c, t] : expected) {
        SCOPED_TRACE(c);
        const json& got = line["chars"][c];
        EXPECT_EQ(got["shown"], t.shown);
        EXPECT_EQ(got["caught"], t.caught);
        EXPECT_EQ(got["missed"], t.missed);
        EXPECT_EQ(got["reaction_ms"], json(t.reactions));
        EXPECT_EQ(got["confused"], json(t.confused));
    }
    // The record file got the same score.
    auto record = run["record_file"].get<std::vector<uint8_t>>();
    ASSERT_EQ(record.size(), 208u);
    EXPECT_EQ(record[0], 'A');
    EXPECT_EQ(record[14] | record[15] << 8, score);
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalPlay, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Practice" : "Faithful");
});

// A record the file cannot take (a folder stands at its place): the game plays on, says the
// record was not kept, and the journal's line says it is no record.
TEST(JournalPlayAlone, ARecordThatCannotBeSavedIsSaidAndFalseInTheJournal) {
    json run = play_in_child(
        true, false, [](const std::string& dir) { fs::create_directory(dir + "/ZARN1-R.REC"); });
    ASSERT_TRUE(run.is_object());
    EXPECT_EQ(run["status"], 0);
    json line = json::parse(run["journal"].get<std::string>(), nullptr, false);
    ASSERT_TRUE(line.is_object()) << run["journal"];
    EXPECT_EQ(line["record"], false);
    EXPECT_EQ(run["stderr"], "ktotam: the record was not kept in ZARN1-R.REC: it is a folder\n");
    EXPECT_EQ(run["notice"], "рекорд не сохранён");
}

// Another program holds the folder's lock for 30 s, all through the game: the game ends as it
// always does after the bounded wait (set short here), and says that neither its record nor its
// journal line was kept.
TEST(JournalPlayAlone, ALockHeldAllGameLongLetsTheGameEndAndSaysWhatWasNotKept) {
    json run = play_in_child(true, false, [](const std::string& dir) {
        sys_set_lock_wait(200);
        hold_folder_lock(dir); // ends with this child
    });
    ASSERT_TRUE(run.is_object());
    EXPECT_EQ(run["status"], 0);
    EXPECT_EQ(run["journal"], "");
    std::string said = run["stderr"];
    EXPECT_EQ(said.find("ktotam: the record was not kept in ZARN1-R.REC: another program holds "
                        "its lock\nktotam: this game's journal line was not kept in "),
              0u)
        << said;
    EXPECT_NE(said.find("/ktotam-journal.jsonl: another program holds its lock\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(run["notice"], "рекорд не сохранён, игра не записана в дневник");
}

TEST(JournalPlayAlone, WithoutTheJournalTheGameIsTheSameByteForByte) {
    json on = play_in_child(true), off = play_in_child(false);
    ASSERT_TRUE(on.is_object() && off.is_object());
    EXPECT_FALSE(on["journal"].get<std::string>().empty());
    EXPECT_TRUE(off["journal"].get<std::string>().empty());
    EXPECT_EQ(on["notice"], "");
    for (const char* what : {"status", "end_ms", "seen", "pictures", "record_file"})
        EXPECT_EQ(on[what], off[what]) << what;
}

} // namespace
