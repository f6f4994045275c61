// SPDX-License-Identifier: GPL-3.0-or-later
// Practice games: the hardest characters of a journal come more often; without practice, or
// with weights that cannot be used, every draw is the game's own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/practice.h"
#include "game/state.h"
#include "journal/entry.h"
#include "journal/summary.h"
#include "sys/services.h"

namespace {

class Practice : public ::testing::Test {
  protected:
    void TearDown() override { clear_practice_weights(); }
};

TEST_F(Practice, WithoutWeightsEveryDrawIsTheGamesOwn) {
    for (uint16_t mode = 1; mode <= 5; ++mode) {
        int16_t length = char_set_length(mode);
        for (int r = 0; r <= 32767; ++r)
            ASSERT_EQ(pick_character(mode, static_cast<int16_t>(r), length),
                      static_cast<size_t>(r % length))
                << "mode " << mode << ", draw " << r;
    }
}

TEST_F(Practice, WeightsThatCannotBeUsedLeaveTheGamesOwnDraw) {
    int16_t length = char_set_length(1);
    struct Case {
        const char* name;
        std::vector<uint16_t> weights;
    } cases[] = {{"empty", {}},
                 {"one short", std::vector<uint16_t>(static_cast<size_t>(length) - 1, 3)},
                 {"all zero", std::vector<uint16_t>(static_cast<size_t>(length), 0)},
                 {"too heavy", std::vector<uint16_t>(static_cast<size_t>(length), 2000)}};
    for (const Case& c : cases) {
        set_practice_weights(1, c.weights);
        for (int r : {0, 1, 31, 32, 1000, 32767})
            EXPECT_EQ(pick_character(1, static_cast<int16_t>(r), length),
                      static_cast<size_t>(r % length))
                << c.name;
    }
}

// A journal in which ш went wrong often and щ was slow; а, о and the rest went well or never
// came. Over 200 games of 40 visitors, drawn from the game's own random numbers with a fixed
// seed, ш comes about three times as often as an easy character.
TEST_F(Practice, TheHardestCharactersComeMeasurablyMoreOften) {
    JournalEntry e;
    e.started = 1766655000;
    e.mode = 1;
    e.ended = "backspace";
    e.chars["ш"] = CharacterLog{10, 5, 5, {900, 1000, 1100, 900, 950}, {{"щ", 6}}};
    e.chars["щ"] = CharacterLog{6, 6, 0, {1600, 1700, 1800, 1900, 1600, 1700}, {}};
    e.chars["а"] = CharacterLog{12, 12, 0, std::vector<int>(12, 400), {}};
    e.chars["о"] = CharacterLog{8, 8, 0, std::vector<int>(8, 500), {}};
    std::string text = entry_line(e) + "\n" + entry_line(e) + "\n";
    JournalRead journal = read_journal_text(text);
    std::vector<uint16_t> weights = practice_weights(journal, 1);
    ASSERT_EQ(weights.size(), 32u);
    set_practice_weights(1, weights);

    std::map<std::string, int> count;
    sys_srand(4321);
    int16_t length = char_set_length(1);
    constexpr int DRAWS = 200 * 40;
    for (int i = 0; i < DRAWS; ++i) {
        size_t at = pick_character(1, sys_rand(), length);
        ++count[character_utf8(static_cast<uint8_t>(charSets[0][at]))];
    }
    double even = static_cast<double>(DRAWS) / length;
    // ш: wrong in (5 + 6) of 16 tries, so 2 + 4 = 6 against 2 for а: about 3 times as often.
    EXPECT_GT(count["ш"], 2.2 * count["а"]) << count["ш"] << " against " << count["а"];
    EXPECT_GT(count["ш"], 1.8 * even);
    // щ, never wrong but slow (a median of 1.7 s): 2 + 2.
    EXPECT_GT(count["щ"], 1.5 * count["о"]);
    // Every character still comes.
    EXPECT_EQ(count.size(), 32u);
}

// A journal of many games in which five characters went wrong, each a little: ж, ш and щ the
// most by the smoothed rate (ж failed in its only try ranks above ы, failed once in thirty). With
// a fixed seed, those three come in over 30% of a practice game's draws, where by chance they
// would come in under 10%; and a character never failed is not among the raised.
TEST_F(Practice, TheThreeHardestComeInAThirdOfTheDraws) {
    JournalEntry e;
    e.started = 1766655000;
    e.mode = 1;
    e.ended = "backspace";
    for (const char* c : {"а", "о", "в", "л"}) e.chars[c] = CharacterLog{30, 30, 0, {500}, {}};
    e.chars["ы"] = CharacterLog{30, 29, 1, {500}, {}};
    e.chars["ж"] = CharacterLog{1, 0, 1, {}, {}};
    e.chars["ш"] = CharacterLog{4, 2, 2, {700, 800}, {}};
    e.chars["щ"] = CharacterLog{5, 4, 1, {600}, {{"ш", 2}}};
    e.chars["я"] = CharacterLog{3, 3, 0, {2000, 2100, 1900}, {}}; // slow, never wrong
    JournalRead journal = read_journal_text(entry_line(e) + "\n");
    std::vector<uint16_t> weights = practice_weights(journal, 1);
    set_practice_weights(1, weights);
    int16_t length = char_set_length(1);
    std::map<std::string, int> count;
    sys_srand(1234);
    constexpr int DRAWS = 40;
    for (int game = 0; game < 50; ++game) {
        int hard = 0;
        for (int i = 0; i < DRAWS; ++i) {
            std::string c = character_utf8(
                static_cast<uint8_t>(charSets[0][pick_character(1, sys_rand(), length)]));
            ++count[c];
            hard += c == "ж" || c == "ш" || c == "щ";
        }
        EXPECT_GE(hard * 100, 20 * DRAWS) << "game " << game << ": " << hard << " of " << DRAWS;
    }
    int hardest = count["ж"] + count["ш"] + count["щ"];
    EXPECT_GE(hardest * 100, 30 * 50 * DRAWS) << hardest << " of " << 50 * DRAWS;
    // Among the three, in the order of their smoothed rates.
    EXPECT_GT(count["ж"], count["щ"]);
    EXPECT_GT(count["ы"], 0) << "ы still comes";
    EXPECT_LT(count["ы"], count["щ"]);
    EXPECT_LT(count["я"], count["щ"]);
}

} // namespace
