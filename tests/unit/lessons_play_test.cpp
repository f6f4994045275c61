// SPDX-License-Identifier: GPL-3.0-or-later
// Lessons and practice played in virtual time: a player who reads the sign at the door and types
// the visitors' characters, all of them or every other one, in games of Russian lower-case
// letters; the journal's line, the characters that came and the title's notice must show the
// lesson as the player earned it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "gfx/cp866.h"
#include "journal/entry.h"
#include "journal/journal.h"
#include "platform/headless/headless.h"
#include "sys/keyboard.h"
#include "tests/unit/test_support.h"
#include "tools/bot.h"
#include "tools/headless_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Player {
    const char* name;
    bool lessons, practice;
    int visitors; // after so many, Backspace
    int every;    // types the character of every n-th visitor, lets the others be taken
    // What the run must show.
    const char* set; // the lesson's set in the journal's line ("" for no lesson game)
    const char* notice;
    size_t recent; // the last visitors of the set the line keeps
    const char* player = "";
};

// The journal every game starts from: one lesson game of Маша's, three characters past the
// opening set; the games of a player without a name, or of another, know nothing of it.
constexpr const char* MASHA =
    R"({"version":1,"started":"2025-12-24T09:00:00Z","seconds":60,"mode":1,"caught":20,)"
    R"("missed":0,"wrong":0,"keystrokes_wrong":0,"score":100,"record":false,"ended":"won",)"
    R"("practice":false,"chars":{},"lesson":"фываолджпрэ","lesson_recent":[],"player":"Маша"})"
    "\n";

// Plays one game in dir; what came to the door, the journal's line and the notice.
json play(const std::string& dir, const Player& p, int games = 1) {
    if (chdir(dir.c_str()) != 0) return {{"error", "no dir"}};
    fresh_machine(1766655000);
    headless_set_limit(900ull * 1000000);
    bot_reset();
    journal_start(dir + "/" + JOURNAL_FILE);
    journal_set_player(p.player);
    if (p.practice) journal_practice(dir + "/" + JOURNAL_FILE);
    journal_lessons(p.lessons);
    auto at_ms = [](uint64_t ms, uint16_t word) {
        headless_at(ms * 1000, [word] { headless_push_key(word); });
    };
    for (auto [ms, word] : {std::pair<uint64_t, uint16_t>{4000, KEYWORD_ENTER},
                            {7000, KEYWORD_ENTER},
                            {10000, KEYWORD_ENTER},
                            {13000, '1'},
                            {16000, '1'}})
        at_ms(ms, word);
    std::string seen;
    int visit = 0, game = 1;
    bool signShown = false;
    headless_set_observer([&] {
        bot_observe();
        int c = bot_read_sign(91, 144);
        if (c < 0) {
            signShown = false;
            return;
        }
        if (signShown || visit >= p.visitors) return;
        signShown = true;
        seen += character_utf8(static_cast<uint8_t>(c));
        uint64_t now = headless_now_us() / 1000;
        if (visit % p.every == 0) at_ms(now + 100, static_cast<uint16_t>(c));
        if (++visit == p.visitors) {
            at_ms(now + 1500, KEYWORD_BACKSPACE);
            at_ms(now + 20000, 'A');
            at_ms(now + 22000, KEYWORD_ENTER);
            at_ms(now + 25000, KEYWORD_SPACE);
            if (game++ < games) {
                // At the question, the page's boxes ticked; «Д» starts the next game.
                headless_at((now + 27000) * 1000, [] {
                    journal_want_practice(true);
                    journal_lessons(true);
                });
                at_ms(now + 28000, static_cast<uint8_t>(cp866("Д").bytes[0]));
                at_ms(now + 31000, '1');
                at_ms(now + 34000, '1');
                visit = 0;
            } else {
                at_ms(now + 28000, static_cast<uint8_t>(cp866("Н").bytes[0]));
            }
        }
    });
    int status = run_program();
    headless_set_observer(nullptr);
    std::ifstream journal(dir + "/" + JOURNAL_FILE);
    std::string text((std::istreambuf_iterator<char>(journal)), std::istreambuf_iterator<char>());
    return {{"status", status}, {"seen", seen}, {"journal", text}, {"notice", headless_notice()}};
}

class LessonsPlayed : public ::testing::TestWithParam<Player> {};

TEST_P(LessonsPlayed, TheLessonIsTheOneThePlayerEarned) {
    const Player& p = GetParam();
    std::string dir = scratch_dir();
    for (const char* name : {"zarn1-h.pic", "zarn1-1.pic"})
        fs::copy_file(fs::path(data_dir()) / name, fs::path(dir) / name);
    std::ofstream(dir + "/" + JOURNAL_FILE) << MASHA;
    json run = json::parse(in_child([&] { return play(dir, p).dump(); }, 120), nullptr, false);
    ASSERT_TRUE(run.is_object());
    ASSERT_EQ(run["status"], 0);
    std::string text = run["journal"];
    ASSERT_EQ(text.rfind(MASHA, 0), 0u) << text;
    json line = json::parse(text.substr(std::string(MASHA).size()), nullptr, false);
    ASSERT_TRUE(line.is_object()) << run["journal"];
    EXPECT_EQ(line["caught"].get<int>() + line["missed"].get<int>(), p.visitors);
    EXPECT_EQ(run["notice"], p.notice);
    std::string seen = run["seen"];
    if (!*p.set) {
        EXPECT_FALSE(line.contains("lesson")) << line;
        return;
    }
    EXPECT_EQ(line["lesson"], p.set);
    // Every visitor brought a character of the set (of the set as it was then: the set at the
    // end holds it).
    std::string set = p.set;
    for (const auto& [c, log] : line["chars"].items())
        EXPECT_NE(set.find(c), std::string::npos) << c << " came in a lesson of " << set;
    EXPECT_EQ(line["lesson_recent"].size(), p.recent) << line["lesson_recent"];
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, LessonsPlayed,
    ::testing::Values(
        // 20 visitors let in quickly open п; the next 10 count towards р.
        Player{"Quick", true, false, 30, 1, "фываолджп", "урок 2: фыва олдж п", 10},
        // Every other one taken away: 61 visitors, and still the opening set.
        Player{"HalfMissed", true, false, 61, 2, "фываолдж", "урок 1: фыва олдж", 20},
        Player{"LessonsAndPractice", true, true, 30, 1, "фываолджп",
               "урок 2: фыва олдж п, тренировка", 10},
        Player{"Practice", false, true, 10, 1, "", "тренировка", 0},
        Player{"Neither", false, false, 10, 1, "", "", 0},
        // Each player's lessons are their own.
        Player{"Masha", true, false, 10, 1, "фываолджпрэ", "урок 4: фыва олдж прэ", 10, "Маша"},
        Player{"Petya", true, false, 10, 1, "фываолдж", "урок 1: фыва олдж", 10, "Петя"}),
    [](const auto& info) { return std::string(info.param.name); });

// A game of neither, then, the boxes ticked at the play-again question, «Д»: the second game is
// a practice lesson, as a game started afresh with both would be.
TEST(LessonsPlayedAgain, BoxesTickedAtTheQuestionApplyToTheGameStartedWithYes) {
    std::string dir = scratch_dir();
    for (const char* name : {"zarn1-h.pic", "zarn1-1.pic"})
        fs::copy_file(fs::path(data_dir()) / name, fs::path(dir) / name);
    Player p{"Again", false, false, 10, 1, "", "", 0};
    json run = json::parse(in_child([&] { return play(dir, p, 2).dump(); }, 120), nullptr, false);
    ASSERT_TRUE(run.is_object());
    ASSERT_EQ(run["status"], 0);
    std::istringstream lines(run["journal"].get<std::string>());
    std::vector<json> games;
    for (std::string line; std::getline(lines, line);) games.push_back(json::parse(line));
    ASSERT_EQ(games.size(), 2u) << run["journal"];
    EXPECT_EQ(games[0]["practice"], false);
    EXPECT_FALSE(games[0].contains("lesson"));
    EXPECT_EQ(games[1]["practice"], true);
    EXPECT_EQ(games[1]["lesson"], "фываолдж");
    for (const auto& [c, log] : games[1]["chars"].items())
        EXPECT_NE(std::string("фываолдж").find(c), std::string::npos) << c;
    EXPECT_EQ(run["notice"], "урок 1: фыва олдж, тренировка");
}

} // namespace
