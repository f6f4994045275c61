// SPDX-License-Identifier: GPL-3.0-or-later
// The quit dialog over a screen it must give back exactly: its box, its answers, the keys it
// ignores, and the way a yes ends the program. Also home of the typing helper and the text checks
// that the tests of the other screens share (declared again at the top of those files).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "game/catalogue.h"
#include "game/screens.h"
#include "gfx/display.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sys/keyboard.h"
#include "sys/services.h"
#include "tests/heap/failing_heap.h"
#include "tests/unit/case_names.h"
#include "tests/unit/screen_testing.h"
#include "tests/unit/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define KTOTAM_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KTOTAM_LEAK_CHECKER 1
#endif
#endif
#ifdef KTOTAM_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace screens_testing;

constexpr int BOX_X = 100, BOX_Y = 60, BOX_W = 140, BOX_H = 40;

// A yes ends the program with the dialog's saved area still held: the end of the program is
// what frees it. Within one test process the next dialog drops that block, so the leak
// checker is told to pass over what is allocated on the way to a yes.
struct LeaksOfTheEndIgnored {
#ifdef KTOTAM_LEAK_CHECKER
    LeaksOfTheEndIgnored() {
        __lsan_disable();
    }
    ~LeaksOfTheEndIgnored() {
        __lsan_enable();
    }
#endif
};

class QuitTest : public ::testing::Test {
  protected:
    std::vector<uint8_t> before, backBefore;

    void SetUp() override {
        fresh_machine();
        headless_set_limit(600ull * 1000000);
        open_like_the_title();
        gfx_set_palette(titlePalette);
        // Every colour of a small range in a pattern that does not line up with the box,
        // colour 0 (which a Sprite draw would skip) among them.
        for (int i = 0; i < SCREEN_BYTES; ++i) {
            screen[i] = static_cast<uint8_t>((i * 7 + i / SCREEN_WIDTH * 3) % 29);
            backBuffer[i] = static_cast<uint8_t>(200 + i % 13);
        }
        before.assign(screen, screen + SCREEN_BYTES);
        backBefore.assign(backBuffer, backBuffer + SCREEN_BYTES);
    }
    void TearDown() override {
        headless_set_observer(nullptr);
        close_program();
    }

    bool screen_as_before() const { return std::memcmp(screen, before.data(), SCREEN_BYTES) == 0; }
    bool back_buffer_as_before() const {
        return std::memcmp(backBuffer, backBefore.data(), SCREEN_BYTES) == 0;
    }
    static bool answer_colours(uint8_t yes, uint8_t no) {
        return ink_is(cp866("Д"), 158, 80, yes) && ink_is(cp866("/"), 166, 80, 12) &&
               ink_is(cp866("Н"), 174, 80, no);
    }
};

// The box as it must stand on the screen: background 25, two frames and the two texts in 12.
std::vector<uint8_t> expected_box() {
    std::vector<uint8_t> box(BOX_W * BOX_H, 25);
    auto put = [&](int x, int y, uint8_t c) { box[(y - BOX_Y) * BOX_W + x - BOX_X] = c; };
    auto frame = [&](int x0, int y0, int x1, int y1) {
        for (int x = x0; x <= x1; ++x) put(x, y0, 12), put(x, y1, 12);
        for (int y = y0; y <= y1; ++y) put(x0, y, 12), put(x1, y, 12);
    };
    frame(100, 60, 239, 99);
    frame(105, 63, 234, 96);
    auto text = [&](const char* t, int x, int y) {
        for (size_t n = 0; t[n]; ++n) {
            const uint8_t* g = builtin_glyph(static_cast<uint8_t>(t[n]));
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    if (g[r] & (0x80 >> c)) put(x + static_cast<int>(n) * 8 + c, y + r, 12);
        }
    };
    text(cp866("Закончить игру?"), 110, 70);
    text(cp866("      Д/Н"), 110, 80);
    return box;
}

TEST_F(QuitTest, BoxStandsExactlyInItsPlaceAndTheRestIsUntouched) {
    bool looked = false;
    std::vector<uint8_t> box = expected_box();
    start_typing({KEYWORD_ESC}, [&](size_t i) {
        if (i != 0) return;
        looked = true;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                bool inside = x >= BOX_X && x < BOX_X + BOX_W && y >= BOX_Y && y < BOX_Y + BOX_H;
                uint8_t want =
                    inside ? box[(y - BOX_Y) * BOX_W + x - BOX_X] : before[y * SCREEN_WIDTH + x];
                ASSERT_EQ(screen[y * SCREEN_WIDTH + x], want) << "at " << x << "," << y;
            }
    });
    confirm_quit();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(screen_as_before());
    EXPECT_TRUE(back_buffer_as_before());
}

TEST_F(QuitTest, EscClosesAtOnceAndGivesTheScreenBackWithItsZeros) {
    headless_push_key(KEYWORD_ESC);
    uint64_t start = headless_now_us();
    confirm_quit();
    EXPECT_LT(headless_now_us() - start, 1000u);
    EXPECT_TRUE(screen_as_before());
    EXPECT_TRUE(back_buffer_as_before());
    EXPECT_EQ(kbd_peek(), 0);
}

class QuitNoTest : public QuitTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(QuitNoTest, NoShowsTheNForATenthOfASecondThenCloses) {
    bool highlighted = false;
    headless_set_observer([&] {
        if (headless_current_call() == HeadlessCall::Sleep) highlighted = answer_colours(12, 14);
    });
    headless_push_key(GetParam());
    uint64_t start = headless_now_us();
    confirm_quit();
    EXPECT_TRUE(highlighted);
    EXPECT_GE(headless_now_us() - start, 100000u);
    EXPECT_LT(headless_now_us() - start, 110000u);
    EXPECT_TRUE(screen_as_before());
    EXPECT_TRUE(back_buffer_as_before());
}

INSTANTIATE_TEST_SUITE_P(NoKeys, QuitNoTest,
                         ::testing::Values(uint16_t{0x8D}, uint16_t{0xAD}, uint16_t{'Y'},
                                           uint16_t{'y'}),
                         NamedByKey());

class QuitYesTest : public QuitTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(QuitYesTest, YesShowsTheDFadesToBlackAndEndsInTextModeWithZero) {
    bool highlightedBeforeFade = false, fadeSeen = false;
    headless_set_observer([&] {
        if (headless_current_call() != HeadlessCall::Retrace || fadeSeen) return;
        fadeSeen = true;
        highlightedBeforeFade = answer_colours(14, 12);
    });
    headless_push_key(GetParam());
    int status;
    {
        [[maybe_unused]] LeaksOfTheEndIgnored ignored;
        status = status_of(confirm_quit);
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(highlightedBeforeFade);
    EXPECT_FALSE(headless_graphics_mode());
    const uint8_t* dac = headless_dac();
    EXPECT_TRUE(std::all_of(dac, dac + PALETTE_BYTES, [](uint8_t v) { return v == 0; }));
}

INSTANTIATE_TEST_SUITE_P(YesKeys, QuitYesTest,
                         ::testing::Values(uint16_t{0x84}, uint16_t{0xA4}, uint16_t{'L'},
                                           uint16_t{'l'}),
                         NamedByKey());

TEST_F(QuitTest, OtherKeysDoNothing) {
    for (uint16_t k : {uint16_t{'N'}, uint16_t{'n'}, uint16_t{KEYWORD_ENTER},
                       uint16_t{KEYWORD_SPACE}, uint16_t{KEYWORD_UP}, uint16_t{KEYWORD_DOWN},
                       uint16_t{KEYWORD_LEFT}, uint16_t{KEYWORD_RIGHT}, uint16_t{KEYWORD_F1},
                       uint16_t{KEYWORD_CTRL_BREAK}, uint16_t{'d'}, uint16_t{KEYWORD_ESC}})
        ASSERT_TRUE(headless_push_key(k));
    confirm_quit();
    // Only the Esc at the end closed it: every key was read and none was left over.
    EXPECT_EQ(kbd_peek(), 0);
    EXPECT_TRUE(screen_as_before());
}

TEST_F(QuitTest, KeyWaitingWhenItOpensIsTheAnswerAndLaterKeysStay) {
    headless_push_key(uint16_t{0xAD});
    headless_push_key('x');
    confirm_quit();
    EXPECT_EQ(kbd_peek(), 'x');
    EXPECT_TRUE(screen_as_before());
}

} // namespace

// Without memory for the area under the box the out-of-memory handler has its say: the default
// one ends the program with status 3 before anything of the dialog is drawn.
TEST_F(QuitTest, NoMemoryForTheSavedAreaEndsTheProgram) {
    headless_push_key('y');
    sys_fail_allocations_after(0);
    testing::internal::CaptureStdout();
    int status = -1;
    try {
        confirm_quit();
    } catch (const HeadlessExit& e) {
        status = e.status;
    }
    sys_fail_allocations_after(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Ошибка выделения памяти.\n");
    EXPECT_EQ(status, 3);
}

// A handler that returns gets no dialog at all, since what it would cover could not be put
// back: the screen and the key waiting stay as they were.
TEST_F(QuitTest, NoMemoryForTheSavedAreaWithAHandlerThatReturnsShowsNothing) {
    static int handlerCalls;
    handlerCalls = 0;
    void (*defaultHandler)() = outOfMemoryHandler;
    outOfMemoryHandler = [] { ++handlerCalls; };
    headless_push_key('y');
    sys_fail_allocations_after(0);
    confirm_quit();
    sys_fail_allocations_after(-1);
    outOfMemoryHandler = defaultHandler;
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_TRUE(screen_as_before());
    uint16_t word = 0;
    EXPECT_TRUE(platform_key_peek(&word) && word == 'y') << "the key is left for the caller";
}
