// SPDX-License-Identifier: GPL-3.0-or-later
// Lessons: each mode's order opens every character of its row once, from the home row; the
// next character joins only when the last visitors of the set went well enough; the journal's
// newest lesson game of the mode says where a player stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/practice.h"
#include "game/state.h"
#include "journal/entry.h"
#include "journal/lessons.h"
#include "journal/summary.h"

namespace {

// Checks how a typing lesson grows and how it is resumed. A mode's order supplies a prefix as the
// current set, visitor results fed one at a time lengthen that prefix, and the journal's text is
// read back to recover the prefix and its recent results. The last test turns a set into drawing
// weights and confirms what can come up. Characters are single CP866 bytes inside the game and
// UTF-8 in the journal and titles, so sets are converted before they are compared with the
// literals here.
std::string utf8(std::string_view cp866_chars) {
    std::string out;
    for (char c : cp866_chars) out += character_utf8(static_cast<uint8_t>(c));
    return out;
}

TEST(LessonOrder, OpensEveryCharacterOfTheModeOnceFromTheHomeRow) {
    const char* opening[5] = {"фываолдж", "asdfjkl", "12347890", "фываолдж", "asdfjkl"};
    for (int mode = 1; mode <= 5; ++mode) {
        // Modes count from 1 and charSets from 0. Comparing sorted copies catches a character left
        // out, repeated or foreign to the row, whatever the lesson order is.
        std::string order(lesson_order(mode)), row(charSets[mode - 1].data());
        std::string sortedOrder = order, sortedRow = row;
        std::sort(sortedOrder.begin(), sortedOrder.end());
        std::sort(sortedRow.begin(), sortedRow.end());
        EXPECT_EQ(sortedOrder, sortedRow) << "mode " << mode;
        // The cut is made before the conversion because lesson_opening counts characters, one byte
        // each in CP866; cutting the UTF-8 text could split a Cyrillic letter.
        EXPECT_EQ(utf8(order.substr(0, static_cast<size_t>(lesson_opening(mode)))),
                  opening[mode - 1])
            << "mode " << mode;
    }
    // The capitals come after every lower-case letter.
    EXPECT_EQ(utf8(lesson_order(4).substr(32, 8)), "ФЫВАОЛДЖ");
    // Modes just outside 1 to 5 give an empty order.
    EXPECT_EQ(lesson_order(0), "");
    EXPECT_EQ(lesson_order(6), "");
}

struct RuleCase {
    const char* name;
    std::vector<int> visitors; // ms, or -1 taken away
    bool joins;
};

// Cycles through the pattern until n values are out: {300, -1} with n = 3 gives 300, -1, 300. The
// pattern must not be empty, as its size is the divisor.
std::vector<int> repeat(std::vector<int> pattern, size_t n) {
    std::vector<int> out;
    while (out.size() < n) out.push_back(pattern[out.size() % pattern.size()]);
    return out;
}

TEST(LessonRule, TheNextCharacterJoinsWhenTheLastTwentyWentWell) {
    // Two losses inserted among 18 quick visitors make 20 in all. Overwriting the first, a quick
    // one, then leaves 17, so the two cases stand on either side of the limit.
    std::vector<int> eighteen = repeat({400}, 18);
    eighteen.insert(eighteen.begin() + 3, -1);
    eighteen.insert(eighteen.begin() + 11, -1);
    std::vector<int> seventeen = eighteen;
    seventeen[0] = -1;
    const RuleCase cases[] = {
        {"twenty quick", repeat({300}, 20), true},
        {"nineteen quick", repeat({300}, 19), false},
        {"eighteen of twenty", eighteen, true},
        {"seventeen of twenty", seventeen, false},
        {"every other taken", repeat({300, -1}, 60), false},
        {"a median just under", repeat({LESSON_REACTION_MS - 1}, 20), true},
        {"a median at the threshold", repeat({LESSON_REACTION_MS}, 20), false},
        {"half quick, half slow", repeat({200, 3000}, 40), false},
        {"bad first, then twenty quick",
         [] {
             // Only 20 of these 35 visitors went well, yet a character joins, because old losses
             // drop out of the last twenty.
             std::vector<int> v = repeat({-1}, 15);
             for (int i = 0; i < 20; ++i) v.push_back(500);
             return v;
         }(),
         true},
    };
    for (const RuleCase& c : cases) {
        LessonProgress p{1, lesson_opening(1), {}};
        int joined = 0;
        // Joins are counted rather than noted as a flag, so a second character joining in the same
        // case fails the test too.
        for (int ms : c.visitors) joined += lesson_visitor(p, ms) ? 1 : 0;
        EXPECT_EQ(joined, c.joins ? 1 : 0) << c.name;
        EXPECT_EQ(p.size, lesson_opening(1) + joined) << c.name;
    }
}

TEST(LessonRule, TheCountStartsAgainForTheLargerSetAndStopsAtTheWholeRow) {
    LessonProgress p{2, lesson_opening(2), {}};
    std::string joinedOrder;
    // The set has to grow from 7 to 26, which is 19 joins; at 20 visitors each that takes 380 of
    // the 600, and the rest must add nothing to a whole row. After a join p.size already includes
    // the new character, so it sits at p.size - 1.
    for (int i = 0; i < 20 * 30; ++i)
        if (lesson_visitor(p, 200)) joinedOrder += lesson_order(2)[static_cast<size_t>(p.size - 1)];
    EXPECT_EQ(joinedOrder, "gheirutywoqpvmcnxbz");
    EXPECT_EQ(p.size, 26);
}

TEST(LessonTitle, NamesTheLessonAndItsCharacters) {
    // The lesson number is the set's size less the opening's, plus one: 10 - 8 + 1 = 3. A size
    // below the opening, as in the last case, is titled as lesson 1 with the full opening set.
    struct Case {
        int mode, size;
        const char* title;
    } cases[] = {{1, 8, "урок 1: фыва олдж"},
                 {1, 10, "урок 3: фыва олдж пр"},
                 {2, 7, "урок 1: asdf jkl"},
                 {3, 9, "урок 2: 1234 7890 5"},
                 {1, 3, "урок 1: фыва олдж"}};
    for (const Case& c : cases)
        EXPECT_EQ(lesson_title(LessonProgress{c.mode, c.size, {}}), c.title) << c.title;
}

// A lesson of std::nullopt makes a game that was no lesson, which differs from a lesson whose
// recent list is empty.
JournalEntry game(int mode, std::optional<std::string> lesson, std::vector<int> recent = {}) {
    JournalEntry e;
    e.started = 1766655000;
    e.mode = mode;
    e.ended = "backspace";
    e.lesson = std::move(lesson);
    e.lessonRecent = std::move(recent);
    return e;
}

// Lines come from entry_line, oldest game first, so the progress test depends on the writer and
// the reader agreeing.
std::string journal_text(const std::vector<JournalEntry>& games) {
    std::string text;
    for (const JournalEntry& e : games) text += entry_line(e) + "\n";
    return text;
}

TEST(LessonProgress, TheNewestLessonGameOfTheModeSaysWhereThePlayerStands) {
    // The size expected is the number of characters in the stored set. In the out-of-order case
    // both sets have 9 characters, so only the recent list, {5} and not {7}, shows which game was
    // used.
    struct Case {
        const char* name;
        std::vector<JournalEntry> games;
        int size;
        std::vector<int> recent;
    } cases[] = {
        {"no journal", {}, 8, {}},
        {"no lesson games", {game(1, std::nullopt)}, 8, {}},
        {"the newest lesson game",
         {game(1, "фываолджп", {1}), game(1, "фываолджпр", {300, -1}), game(1, std::nullopt)},
         10,
         {300, -1}},
        {"another mode's lesson left alone", {game(1, "фываолджп"), game(4, "фываолджпрэ")}, 9, {}},
        {"a set out of the order passed over",
         {game(1, "фываолджп", {5}), game(1, "фываолджх", {7})},
         9,
         {5}},
        {"only the last twenty visitors",
         {game(1, "фываолдж", repeat({1, 2}, 30))},
         8,
         repeat({1, 2}, 20)},
    };
    for (const Case& c : cases) {
        JournalRead journal = read_journal_text(journal_text(c.games));
        LessonProgress p = lesson_progress(journal, 1);
        EXPECT_EQ(p.size, c.size) << c.name;
        EXPECT_EQ(p.recent, c.recent) << c.name;
    }
}

TEST(LessonJournal, ALessonGameKeepsItsSetAndReadsBack) {
    JournalEntry e = game(2, "asdfjklg", {165, -1, 330});
    JournalEntry back;
    ASSERT_EQ(read_entry_line(entry_line(e), back), LineKind::GAME);
    EXPECT_EQ(back.lesson, e.lesson);
    EXPECT_EQ(back.lessonRecent, e.lessonRecent);
    // A game that was no lesson says nothing of lessons.
    EXPECT_EQ(entry_line(game(2, std::nullopt)).find("lesson"), std::string::npos);
    // A lesson's fields of the wrong kind make no game of the line; nothing is thrown.
    std::string line = entry_line(game(2, "asdf"));
    // Of the negative numbers, -1 alone has a meaning, a visitor taken away, so -2 spoils the line
    // just as a wrong type does.
    for (const char* bad : {"\"lesson_recent\":[-2]", "\"lesson_recent\":[{}]",
                            "\"lesson_recent\":[\"a\"]", "\"lesson_recent\":7"}) {
        std::string broken = line;
        // 18 is the exact length of the text replaced, and 15 that of the lesson field below. If
        // entry_line spaced its output differently, find would return npos and replace would
        // throw.
        broken.replace(broken.find("\"lesson_recent\":[]"), 18, bad);
        EXPECT_NE(read_entry_line(broken, back), LineKind::GAME) << bad;
    }
    std::string broken = line;
    broken.replace(broken.find("\"lesson\":\"asdf\""), 15, "\"lesson\":5");
    EXPECT_NE(read_entry_line(broken, back), LineKind::GAME);
}

TEST(LessonDraws, OnlyTheCharactersInPlayAreDrawn) {
    LessonProgress p{1, 10, {}};
    // The weights are state that pick_character uses without being handed them, so they must be
    // set before the draws and cleared afterwards, or later tests would draw from this lesson.
    set_practice_weights(1, lesson_weights(p));
    std::string seen;
    int16_t length = char_set_length(1);
    // Going through all 32768 values of r makes the result exact instead of a matter of chance:
    // each of the ten characters must turn up, and no other.
    for (int r = 0; r <= 32767; ++r) {
        char c = charSets[0][pick_character(1, static_cast<int16_t>(r), length)];
        if (seen.find(c) == std::string::npos) seen += c;
    }
    clear_practice_weights();
    std::sort(seen.begin(), seen.end());
    std::string want(lesson_order(1).substr(0, 10));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(seen, want);
}

} // namespace
