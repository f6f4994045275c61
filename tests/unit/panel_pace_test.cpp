// SPDX-License-Identifier: GPL-3.0-or-later
// The panel of the title, the menus and the results in virtual time: each of its five frames
// stands long enough for the cat's waking and lying down to be seen as motion, and the whole
// sequence is short enough not to keep a player waiting for the menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/screens.h"
#include "gfx/display.h"
#include "platform/headless/headless.h"
#include "tests/unit/test_support.h"

namespace {

constexpr uint64_t FRAME_AT_LEAST_US = 50000, SEQUENCE_AT_MOST_US = 500000;

// A checksum of the panel's corner of the screen (the panel's bottom-right corner is at
// (116, 199)).
uint64_t panel_on_screen() {
    uint64_t h = 1469598103934665603ull;
    for (int y = 150; y < 200; ++y)
        for (int x = 0; x < 117; ++x) h = (h ^ screen[y * SCREEN_WIDTH + x]) * 1099511628211ull;
    return h;
}

TEST(PanelPace, EveryFrameStandsLongEnoughToBeSeen) {
    fresh_machine();
    open_like_the_title();
    struct Case {
        const char* name;
        int from, step;
    };
    for (const Case& c : {Case{"waking", 0, 1}, Case{"lying down", 4, -1}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> shown; // when each new picture of the panel appeared
        uint64_t last = panel_on_screen();
        headless_set_observer([&] {
            uint64_t now = panel_on_screen();
            if (now != last) shown.push_back(headless_now_us());
            last = now;
        });
        uint64_t start = headless_now_us();
        panel_sequence(c.from, c.step, 0, 0);
        uint64_t end = headless_now_us();
        headless_set_observer(nullptr);
        ASSERT_GE(shown.size(), 4u) << "the panel's frames were not seen one after another";
        shown.push_back(end);
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_GE(shown[i] - shown[i - 1], FRAME_AT_LEAST_US) << "frame " << i;
        EXPECT_LE(end - start, SEQUENCE_AT_MOST_US);
    }
    close_program();
}

} // namespace
