// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's place in a window or a page: whole-number scales for columns and rows near
// 4:3 where they fit, 4:3 where not.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/shared/layout.h"

namespace {

// Checks the arithmetic that places a picture, scaled in units of 320 columns by 200 rows, inside
// an output, and that sizes the window it first opens in. Tables of worked sizes pin exact
// results; the sweeps then check the rules that must hold for sizes between the tables' rows. The
// functions are called with plain numbers and no machine is set up, so the tests share no state
// and can run in any order.
TEST(Picture, WholeNumberScalesNearFourToThreeWhereTheyFit) {
    // Pairs in the notes are column scale by row scale: 4x5 is 4 * 320 by 5 * 200, or 1280x1000.
    // The offsets are half the space left over, rounded down: 1279 - 960 = 319 gives x = 159.
    const struct {
        int w, h;         // the output
        int x, y, pw, ph; // the picture in it
        const char* what;
    } cases[] = {
        {320, 240, 0, 0, 320, 240, "the smallest window: 4:3 at 1x"},
        {640, 480, 0, 0, 640, 480, "4:3 at 2x, no pair fits"},
        {960, 720, 0, 0, 960, 720, "the default window: 4:3 at 3x"},
        {1366, 768, 203, 24, 960, 720, "a 1366x768 screen: no pair fits"},
        {1279, 1100, 159, 190, 960, 720, "one column short of 4x5"},
        {1280, 1000, 0, 0, 1280, 1000, "4x5, 4% narrow"},
        {1280, 1024, 0, 12, 1280, 1000, "4x5 on a 5:4 screen"},
        {1920, 1080, 320, 40, 1280, 1000, "4x5 on a full HD screen"},
        {1600, 1200, 0, 0, 1600, 1200, "5x6, exactly 4:3"},
        {1920, 1400, 0, 0, 1920, 1400, "6x7"},
        {2240, 1600, 0, 0, 2240, 1600, "7x8, just 5% wide"},
        {2560, 1440, 320, 20, 1920, 1400, "6x7; 8x7 is far too wide"},
        {3840, 2160, 640, 80, 2560, 2000, "8x10 on a 4K screen"},
        {300, 300, 0, 37, 300, 225, "smaller than 1x: the largest 4:3 area"},
    };
    for (const auto& c : cases) {
        PictureRect r = picture_rect(c.w, c.h);
        EXPECT_EQ(r.x, c.x) << c.what;
        EXPECT_EQ(r.y, c.y) << c.what;
        EXPECT_EQ(r.w, c.pw) << c.what;
        EXPECT_EQ(r.h, c.ph) << c.what;
    }
}

TEST(Picture, EveryPairChosenIsWithinFivePercentOfFourToThree) {
    // The steps of 7 and 11 share no factor with 200, 240 or 320, so the sweep also lands on
    // awkward sizes.
    for (int h = 240; h <= 2400; h += 7)
        for (int w = 320; w <= 4000; w += 11) {
            PictureRect r = picture_rect(w, h);
            ASSERT_LE(r.w, w);
            ASSERT_LE(r.h, h);
            bool whole = r.w % 320 == 0 && r.h % 200 == 0;
            // A height divisible by both 200 and 240 goes to the stricter branch: 1600x1200 is 5x6
            // but also exactly 4:3, and must pass as such.
            if (whole && r.h % 240 != 0) {
                // 7x8 gives 2240 / 1600 = 1.4, a full 5% above 4:3, so the 1e-9 keeps
                // floating-point rounding from failing it.
                ASSERT_LE(std::abs(picture_aspect_error(r.w, r.h)), 5.0 + 1e-9) << w << "x" << h;
            } else {
                // Half a percent leaves room for whole pixels: one row in 240 is already about
                // 0.42%.
                ASSERT_NEAR(picture_aspect_error(r.w, r.h), 0.0, 0.5) << w << "x" << h;
            }
        }
}

// The helpers' strip of 40 rows under the picture, at the picture's scales.
TEST(Picture, WithTheStripBothShowWholeAtWholeNumberScales) {
    // Each step of the row scale costs 240 output rows here, 200 of picture and 40 of strip, while
    // ph counts the picture alone. On 1920x1080 a row scale of 5 would need 1200 rows, so 4 is
    // used: 800 + 160 = 960, and half of the remaining 120 gives y = 60.
    const struct {
        int w, h;
        int x, y, pw, ph;
        const char* what;
    } cases[] = {
        {320, 240, 0, 0, 320, 200, "the smallest window: 1x, square pixels"},
        {960, 720, 0, 0, 960, 600, "the default window: 3x"},
        {1366, 768, 203, 24, 960, 600, "a 1366x768 laptop: 3x"},
        {1920, 1080, 320, 60, 1280, 800, "full HD: 4x, as 4x5 does not fit"},
        {1600, 1200, 160, 0, 1280, 1000, "4x5 and the strip"},
        {3840, 2160, 800, 120, 2240, 1600, "7x8 on a 4K screen"},
        {300, 300, 0, 37, 300, 187, "smaller than 1x: the largest area"},
    };
    for (const auto& c : cases) {
        PictureRect r = picture_rect(c.w, c.h, 40);
        EXPECT_EQ(r.x, c.x) << c.what;
        EXPECT_EQ(r.y, c.y) << c.what;
        EXPECT_EQ(r.w, c.pw) << c.what;
        EXPECT_EQ(r.h, c.ph) << c.what;
    }
    // Shape is not checked here, since an equal pair such as 4x4 gives 8:5. The sweep starts at
    // 320x240, the smallest output that holds 1x with its strip.
    for (int h = 240; h <= 2400; h += 7)
        for (int w = 320; w <= 4000; w += 11) {
            PictureRect r = picture_rect(w, h, 40);
            ASSERT_EQ(r.w % 320, 0) << w << "x" << h;
            ASSERT_EQ(r.h % 200, 0) << w << "x" << h;
            ASSERT_LE(r.x + r.w, w);
            ASSERT_LE(r.y + r.h + 40 * (r.h / 200), h) << w << "x" << h;
        }
}

// The scale multiplies 320x240, so 3 means 960x720. A height of 768 would leave 48 rows over and
// 736 only 16, and both drop to 2; 800 leaves 80 and keeps 3.
TEST(FirstWindow, FitsTheWorkAreaWithItsFrameAndAPanel) {
    const struct {
        int w, h; // the work area, or the screen where that is all the system tells
        bool workAreaKnown;
        int scale;
        const char* what;
    } cases[] = {
        {1366, 768, false, 2, "a 1366x768 screen: 960x720 would leave no room for a panel"},
        {1366, 736, true, 2, "its work area under a 32-pixel panel: no room for 720 and a frame"},
        {1280, 800, true, 3, "a 1280x800 screen's work area under a 27-pixel panel"},
        {1280, 1024, false, 3, "a 5:4 screen"},
        {1920, 1080, false, 3, "a full HD screen: never larger than 3x"},
        {3840, 2160, true, 3, "a 4K screen"},
        {1024, 768, false, 2, "a 1024x768 screen"},
        {800, 600, true, 2, "an 800x600 screen"},
        {640, 480, false, 1, "a 640x480 screen"},
        {200, 100, true, 1, "a screen smaller than the window: still 1x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first_window_scale(c.w, c.h, c.workAreaKnown), c.scale) << c.what;
    }
}

// The first window: three times 320x240 at 96 DPI, whole multiples as the DPI grows, held
// inside the room the screen gives.
TEST(FirstWindow, GrowsWithTheDpiInsideTheRoom) {
    // The scale wanted is 3 * dpi / 96, rounded down, then lowered until both sides fit. At 192
    // DPI that is 6, but a room of 1280x950 holds four widths and only three heights, as 4 * 240 =
    // 960. The minimum of 1x wins over the room, so 200x100 still gets 320x240.
    const struct {
        int dpi, roomW, roomH;
        int w, h;
        const char* what;
    } cases[] = {
        {96, 1920, 1040, 960, 720, "96 DPI: 3x"},
        {120, 1920, 1040, 960, 720, "125%: 3.75, held at 3x for sharp pixels"},
        {144, 2560, 1400, 1280, 960, "150%: 4.5, so 4x"},
        {192, 3840, 2100, 1920, 1440, "200%: 6x"},
        {192, 1280, 950, 960, 720, "200% on a small screen: what fits"},
        {288, 3840, 2100, 2560, 1920, "300%: 9x does not fit, 8x does"},
        {96, 900, 700, 640, 480, "a screen too small for 3x"},
        {96, 200, 100, 320, 240, "no room at all: the smallest window"},
        {0, 1920, 1040, 960, 720, "no DPI known: as at 96"},
    };
    for (const auto& c : cases) {
        WindowSize size = first_window_size(c.dpi, c.roomW, c.roomH);
        EXPECT_EQ(size.w, c.w) << c.what;
        EXPECT_EQ(size.h, c.h) << c.what;
    }
}

} // namespace
