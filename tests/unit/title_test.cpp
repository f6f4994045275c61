// SPDX-License-Identifier: GPL-3.0-or-later
// The title in virtual time: the order of its pages, the Enters that turn them, the keys it
// ignores or discards, the dialog from a page, and what it leaves for the screens after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "game/catalogue.h"
#include "game/screens.h"
#include "gfx/chunk.h"
#include "gfx/cp866.h"
#include "gfx/display.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/unit/screen_testing.h"
#include "tests/unit/test_support.h"

namespace {

using namespace screens_testing;

class TitleTest : public ::testing::Test {
  protected:
    // Copies of the five pages, taken while the title holds them: it releases them at its end.
    std::array<std::vector<uint8_t>, 5> pages;
    uint64_t lastUs = 0;
    std::vector<std::set<int>> atWaits; // the pages on top at each wait, in order
    std::set<int> atHold;               // the pages on top at the end of the 1500 ms hold
    std::function<void()> extra;        // more to do at every move of the clock

    void SetUp() override {
        fresh_machine();
        headless_set_limit(120ull * 1000000);
        ASSERT_EQ(chdir(data_dir().c_str()), 0);
        release_catalogue();
    }
    void TearDown() override {
        headless_set_observer(nullptr);
        close_program();
    }

    const Sprite* page(int i) const { return reinterpret_cast<const Sprite*>(pages[i].data()); }

    // True when every opaque pixel of the page, drawn at (80, 94), is on the screen as drawn.
    bool on_top(int i) const {
        const Sprite* s = page(i);
        const uint8_t* px = sprite_pixels(s);
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) {
                int sx = 80 - s->hotX + x, sy = 94 - s->hotY + y;
                uint8_t v = px[y * s->width + x];
                if (v && sx >= 0 && sy >= 0 && sx < SCREEN_WIDTH && sy < SCREEN_HEIGHT &&
                    screen[sy * SCREEN_WIDTH + sx] != v)
                    return false;
            }
        return true;
    }
    std::set<int> pages_on_top() const {
        std::set<int> top;
        for (int i = 0; i < 5; ++i)
            if (on_top(i)) top.insert(i);
        return top;
    }

    void watch() {
        if (pages[0].empty() && catalogue[titlePages.first]) {
            for (int i = 0; i < 5; ++i) {
                const auto* s = titlePages[i];
                const auto* bytes = reinterpret_cast<const uint8_t*>(s);
                pages[i].assign(bytes, bytes + 8 + s->width * s->height);
            }
        }
        uint64_t now = headless_now_us();
        if (headless_current_call() == HeadlessCall::Sleep && now - lastUs == 1500000)
            atHold = pages_on_top();
        lastUs = now;
        if (extra) extra();
    }

    // Runs the title with the keys typed as it waits; -1 when it returned, else the status.
    int title(std::vector<uint16_t> keys) {
        start_typing(
            std::move(keys), [this](size_t) { atWaits.push_back(pages_on_top()); },
            [this] { watch(); });
        int status = status_of(show_title);
        headless_set_observer(nullptr);
        return status;
    }
};

const std::set<int> P2{2}, P3{3}, P4{4};

TEST_F(TitleTest, PagesShowInTheirOrderTurnedByThreeEnters) {
    EXPECT_EQ(title({KEYWORD_ENTER, KEYWORD_ENTER, KEYWORD_ENTER}), -1);
    EXPECT_EQ(keys_typed(), 3u);
    EXPECT_EQ(atHold, std::set<int>{0});
    ASSERT_EQ(atWaits.size(), 3u); // no wait after the third Enter
    EXPECT_EQ(atWaits[0], P2);
    EXPECT_EQ(atWaits[1], P3);
    EXPECT_EQ(atWaits[2], P4);
    EXPECT_EQ(pages_on_top(), std::set<int>{1});
}

TEST_F(TitleTest, TwoEntersLeaveTheLastPageWaiting) {
    EXPECT_EQ(title({KEYWORD_ENTER, KEYWORD_ENTER}), 124);
    ASSERT_EQ(atWaits.size(), 3u);
    EXPECT_EQ(atWaits[2], P4);
}

TEST_F(TitleTest, LeavesPagesReleasedAndTheRestLoadedForTheScreensAfterIt) {
    ASSERT_EQ(title({KEYWORD_ENTER, KEYWORD_ENTER, KEYWORD_ENTER}), -1);
    for (int slot = 0; slot < CATALOGUE_SLOTS; ++slot) {
        bool page = slot >= 12 && slot <= 16;
        bool needed =
            slot == 0 || slot == 11 || (slot >= 5 && slot <= 9) || (slot >= 52 && slot <= 62);
        if (page || needed) {
            EXPECT_EQ(catalogue[slot] != nullptr, needed) << slot;
        }
    }
    EXPECT_TRUE(headless_graphics_mode());
    EXPECT_NE(backBuffer, screen);
    const uint8_t* dac = headless_dac();
    const uint8_t* palette = titlePalette;
    for (int i = 0; i < 768; ++i) ASSERT_EQ(dac[i], palette[i] & 63) << i;
}

TEST_F(TitleTest, EntersTypedBeforeTheFirstWaitDoNotTurnAPage) {
    headless_push_key(KEYWORD_ENTER); // during the fade
    int sleeps = 0;
    extra = [&] {
        if (headless_current_call() != HeadlessCall::Sleep) return;
        ++sleeps;
        if (sleeps == 1) // the 500 ms after the fade: one more Enter within the hold
            headless_at(headless_now_us() + 700000, [] { headless_push_key(KEYWORD_ENTER); });
        if (sleeps == 3) headless_push_key(KEYWORD_ENTER); // during the gesture
    };
    EXPECT_EQ(title({KEYWORD_ENTER, KEYWORD_ENTER, KEYWORD_ENTER}), -1);
    EXPECT_EQ(keys_typed(), 3u);
    ASSERT_EQ(atWaits.size(), 3u);
    EXPECT_EQ(atWaits[0], P2);
    EXPECT_EQ(atWaits[1], P3);
    EXPECT_EQ(atWaits[2], P4);
}

TEST_F(TitleTest, OtherKeysAreIgnored) {
    std::vector<uint16_t> keys = {'a',        KEYWORD_SPACE, 0xAD,       KEYWORD_BACKSPACE,
                                  KEYWORD_UP, KEYWORD_F1,    KEYWORD_TAB};
    size_t ignored = keys.size();
    keys.insert(keys.end(), {KEYWORD_ENTER, KEYWORD_ENTER, KEYWORD_ENTER});
    EXPECT_EQ(title(keys), -1);
    ASSERT_EQ(atWaits.size(), keys.size());
    for (size_t i = 0; i <= ignored; ++i) EXPECT_EQ(atWaits[i], P2) << i;
    EXPECT_EQ(atWaits[ignored + 1], P3);
    EXPECT_EQ(atWaits[ignored + 2], P4);
}

TEST_F(TitleTest, EscDeclinedOnAPageWaitsOnTheSamePage) {
    bool dialog = false;
    extra = [&] {
        if (keys_typed() == 1 && headless_current_call() == HeadlessCall::KeyTake)
            dialog = ink_is(cp866("Закончить игру?"), 110, 70, 12);
    };
    EXPECT_EQ(title({KEYWORD_ESC, 0xAD, KEYWORD_ENTER, KEYWORD_ENTER, KEYWORD_ENTER}), -1);
    EXPECT_TRUE(dialog);
    ASSERT_EQ(atWaits.size(), 5u);
    EXPECT_EQ(atWaits[0], P2);
    EXPECT_EQ(atWaits[2], P2); // the page whole again under where the box stood
    EXPECT_EQ(atWaits[3], P3);
    EXPECT_EQ(atWaits[4], P4);
}

} // namespace
