// SPDX-License-Identifier: GPL-3.0-or-later
// The mode menus in virtual time: which keys choose which mode, which are ignored or
// discarded, the quit dialog from either menu, and the idle counter shared by both.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "game/screens.h"
#include "game/state.h"
#include "gfx/cp866.h"
#include "gfx/palette.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/unit/screen_testing.h"
#include "tests/unit/test_support.h"

namespace {

using namespace screens_testing;

constexpr auto RUSSIAN = cp866("1. Русские буквы");
constexpr auto LATIN = cp866("2. Латинские буквы");
constexpr auto SYMBOLS = cp866("3. Спец. символы");
constexpr auto LEVEL_ASK = cp866(" Какой уровень слож-");
constexpr auto LOWER1 = cp866("1. Только строчные");
constexpr auto LOWER2 = cp866("   буквы");
constexpr auto BOTH1 = cp866("2. Заглавные  и");
constexpr auto BOTH2 = cp866("   строчные буквы");

class MenusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fresh_machine();
        headless_set_limit(300ull * 1000000);
        open_like_the_title();
        gameMode = 0;
    }
    void TearDown() override {
        headless_set_observer(nullptr);
        close_program();
    }

    // Runs the menus with the keys typed as they wait; gameMode, or -1 - status when the
    // program ended instead.
    static int choose(std::vector<uint16_t> keys, std::function<void(size_t)> atWait = {},
                      std::function<void()> onCall = {}) {
        start_typing(std::move(keys), std::move(atWait), std::move(onCall));
        int status = status_of(choose_mode);
        headless_set_observer(nullptr);
        return status == -1 ? gameMode : -1 - status;
    }
};

TEST_F(MenusTest, ChoicesGiveTheFiveModesWithTheChosenLinesLit) {
    struct Case {
        std::vector<uint16_t> keys;
        int mode;
    };
    const Case cases[] = {
        {{'1', '1'}, 1}, {{'2', '1'}, 2}, {{'3'}, 3}, {{'1', '2'}, 4}, {{'2', '2'}, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        bool firstMenu = false, secondMenu = false, firstLit = false, secondLit = false;
        size_t litAfter = 0; // the keys typed when a highlight was last looked at
        int mode = choose(
            c.keys,
            [&](size_t i) {
                if (i == 0)
                    firstMenu = ink_is(RUSSIAN, 8, 45, 12) && ink_is(LATIN, 8, 55, 12) &&
                                ink_is(SYMBOLS, 8, 65, 12);
                if (i == 1)
                    secondMenu = ink_is(LEVEL_ASK, 2, 10, 12) && ink_is(LOWER1, 8, 35, 12) &&
                                 ink_is(BOTH2, 8, 65, 12);
            },
            [&] {
                // The 500 ms that follow a choice show its lines in colour 14.
                if (headless_current_call() != HeadlessCall::Sleep || keys_typed() == litAfter)
                    return;
                litAfter = keys_typed();
                uint16_t key = c.keys[litAfter - 1];
                if (litAfter == 1) {
                    const char* lines[] = {RUSSIAN, LATIN, SYMBOLS};
                    int k = key - '1';
                    firstLit = ink_is(lines[k], 8, 45 + 10 * k, 14);
                } else {
                    secondLit = key == '1' ? ink_is(LOWER1, 8, 35, 14) && ink_is(LOWER2, 8, 45, 14)
                                           : ink_is(BOTH1, 8, 55, 14) && ink_is(BOTH2, 8, 65, 14);
                }
            });
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(keys_typed(), c.keys.size());
        EXPECT_TRUE(firstMenu);
        EXPECT_TRUE(firstLit);
        EXPECT_EQ(secondMenu, c.keys.size() == 2);
        EXPECT_EQ(secondLit, c.keys.size() == 2);
        const uint8_t* dac = headless_dac();
        EXPECT_TRUE(std::all_of(dac, dac + PALETTE_BYTES, [](uint8_t v) { return v == 0; }));
    }
}

TEST_F(MenusTest, DigitsNotOfferedAndOtherKeysAreIgnored) {
    std::vector<uint16_t> keys = {'0', '4', '5',        '6',           '7', '8',
                                  '9', 'a', KEYWORD_UP, KEYWORD_ENTER, '2', '0',
                                  '3', '4', '9',        KEYWORD_SPACE, '1'};
    EXPECT_EQ(choose(keys), 2);
    EXPECT_EQ(keys_typed(), keys.size());
}

TEST_F(MenusTest, DigitTypedBeforeTheFirstMenuSelectsAtOnce) {
    headless_push_key('2');
    bool secondMenuFirst = false;
    EXPECT_EQ(choose({'1'},
                     [&](size_t i) {
                         if (i == 0) secondMenuFirst = ink_is(LEVEL_ASK, 2, 10, 12);
                     }),
              2);
    EXPECT_TRUE(secondMenuFirst);
}

TEST_F(MenusTest, KeysTypedUntilTheSecondMenuAreDiscarded) {
    // The "1" that chooses Russian letters comes with another one; more come while the
    // choice is lit, during the panel sequences and during the gesture.
    headless_push_key('1');
    headless_push_key('1');
    int sleeps = 0;
    bool retraceSeen = false;
    int mode = choose({'2'}, {}, [&] {
        HeadlessCall call = headless_current_call();
        if (call == HeadlessCall::Sleep) {
            ++sleeps;
            if (sleeps == 1 || sleeps == 4) headless_push_key('1'); // the highlight, the gesture
        }
        if (call == HeadlessCall::Retrace && sleeps == 1 && !retraceSeen) {
            retraceSeen = true;
            headless_push_key('1'); // the panel going back
        }
    });
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(keys_typed(), 1u);
}

TEST_F(MenusTest, EscThenNoInEitherMenuGoesOnWaiting) {
    constexpr uint16_t NO = 0xAD; // "н"
    std::vector<uint16_t> keys = {KEYWORD_ESC, NO, '1', KEYWORD_ESC, NO, '2'};
    int looked = 0;
    int mode = choose(keys, [&](size_t i) {
        if (i == 1 || i == 4) { // the dialog waits
            ++looked;
            EXPECT_TRUE(ink_is(cp866("Закончить игру?"), 110, 70, 12));
        }
        if (i == 2) { // the first menu, the box gone from over its lines
            ++looked;
            EXPECT_TRUE(ink_is(SYMBOLS, 8, 65, 12));
        }
        if (i == 5) {
            ++looked;
            EXPECT_TRUE(ink_is(BOTH2, 8, 65, 12));
        }
    });
    EXPECT_EQ(looked, 4);
    EXPECT_EQ(mode, 4);
}

TEST_F(MenusTest, IdleCounterCarriesOverIntoTheSecondMenu) {
    // Passes are key polls. The first menu polls 20000 times, the last poll finding the "1":
    // 19999 counted passes. The second menu discards waiting keys with one poll, then counts
    // on; the animation plays on the pass after the 50001st counted one.
    constexpr int FIRST_MENU_POLLS = 20000;
    int run = 0, runAtAnimation = -1;
    enum { FIRST_MENU, CHOSEN, AFTER_CHOICE, DONE } phase = FIRST_MENU;
    headless_set_observer([&] {
        if (headless_current_call() != HeadlessCall::KeyPeek) {
            if (phase == CHOSEN) {
                phase = AFTER_CHOICE;
            } else if (phase == AFTER_CHOICE && run > 1000) { // the first sleep of the animation
                runAtAnimation = run;
                phase = DONE;
                headless_push_key('1');
            }
            run = 0;
            return;
        }
        if (++run == FIRST_MENU_POLLS && phase == FIRST_MENU) {
            phase = CHOSEN;
            headless_push_key('1');
        }
    });
    int status = status_of(choose_mode);
    headless_set_observer(nullptr);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(gameMode, 1);
    EXPECT_EQ(runAtAnimation, 1 + (50002 - (FIRST_MENU_POLLS - 1)));
}

} // namespace
