// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that stand on the display, read back from the cells the text observer tells of:
// what is drawn over, moved or redrawn, and how the cells of a row are spaced.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/cp866.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/shown_text.h"
#include "gfx/text.h"

namespace {

ShownText* listening = nullptr;

void tell(Surface s, int x, int y, uint8_t code, uint16_t colour) {
    listening->drawn(s, x, y, code, colour);
}

class Shown : public ::testing::Test {
  protected:
    ShownText shown;
    void SetUp() override {
        gfx_set_font(builtinFont, 0);
        std::memset(screen, 1, SCREEN_BYTES);
        listening = &shown;
        textCellObserver = tell;
    }
    void TearDown() override {
        textCellObserver = nullptr;
        listening = nullptr;
    }
    std::string read() { return shown.lines(screen); }
};

TEST_F(Shown, LinesTopToBottomEachLeftToRightWithTheirGaps) {
    // Drawn bottom first, and a row's right part before its left.
    gfx_print_to(cp866("(нажмите 1, 2 или 3)"), 8, 85, screen, 12);
    gfx_print_to(cp866("Нет"), 90, 65, screen, 12);
    gfx_print_to(cp866("Да"), 50, 65, screen, 14);
    gfx_print_to(cp866("Набрано очков:"), 12, 30, screen, 12);
    gfx_print_to("14", 130, 30, screen, 11);
    gfx_print_to(cp866("Сыграем  еще  раз ?"), 8, 40, screen, 12);
    EXPECT_EQ(read(), "Набрано очков: 14\nСыграем  еще  раз ?\nДа   Нет\n(нажмите 1, 2 или 3)");
}

TEST_F(Shown, ATextDrawnOverOrGoneIsNotRead) {
    gfx_print_to(cp866("Закончить игру?"), 110, 70, screen, 12);
    gfx_print_to(cp866("      Д/Н"), 110, 80, screen, 12);
    EXPECT_EQ(read(), "Закончить игру?\nД/Н");
    // The choice redrawn in another colour over the same cells.
    gfx_print_to(cp866("        Н"), 110, 80, screen, 14);
    EXPECT_EQ(read(), "Закончить игру?\nД/Н");
    // The dialog's box restored from under it, and a fill over half a line.
    std::memset(screen + 80 * SCREEN_WIDTH, 1, 10 * SCREEN_WIDTH);
    gfx_fill_rect(110, 70, 40, 8, 1, screen);
    EXPECT_EQ(read(), "чить игру?");
    std::memset(screen, 1, SCREEN_BYTES);
    EXPECT_EQ(read(), "");
    // Forgotten: the same letters drawn again unseen by the observer are not read.
    shown = ShownText{};
    textCellObserver = nullptr;
    gfx_print_to(cp866("Закончить игру?"), 110, 70, screen, 12);
    EXPECT_EQ(read(), "");
}

TEST_F(Shown, ABackBufferTextStandsOnceShown) {
    gfx_open(1);
    gfx_set_font(builtinFont, 0);
    std::memset(backBuffer, 1, SCREEN_BYTES);
    gfx_print(cp866("1. Русские буквы"), 8, 45, 12);
    EXPECT_EQ(read(), "") << "not on the display yet";
    gfx_present();
    EXPECT_EQ(read(), "1. Русские буквы");
    gfx_close();
}

// The cells told are in ink 12 at row 45; the display shows the same letters otherwise.
TEST_F(Shown, TheSameLettersInAnotherInkOrPlaceAreNotTheTextDrawn) {
    for (int y : {45, 46})
        for (int ink : {12, 13}) {
            textCellObserver = tell;
            gfx_print_to(cp866("1. Русские буквы"), 8, 45, screen, 12);
            textCellObserver = nullptr;
            std::memset(screen, 1, SCREEN_BYTES);
            gfx_print_to(cp866("1. Русские буквы"), 8, static_cast<int16_t>(y), screen, ink);
            EXPECT_EQ(read(), y == 45 && ink == 12 ? "1. Русские буквы" : "") << y << " " << ink;
            shown = ShownText{};
        }
}

TEST_F(Shown, ACellAllInkOrOffTheSurfaceDoesNotStand) {
    // Of a text cut at the edges, the cells wholly on the display stand.
    gfx_print_to("ab", -4, 10, screen, 12);
    gfx_print_to("cd", 316, 20, screen, 12);
    gfx_print_to("e", 40, 196, screen, 12);
    EXPECT_EQ(read(), "b");
    gfx_print_to("xy", 40, 100, screen, 12);
    gfx_fill_rect(40, 100, 16, 8, 12, screen);
    EXPECT_EQ(read(), "b");
}

} // namespace
