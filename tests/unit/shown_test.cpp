// SPDX-License-Identifier: GPL-3.0-or-later
// The picture a backend last showed: which change of the VGA state makes another picture, and
// the DAC's colours in 8 bits.
#include <gtest/gtest.h>

#include "platform/shared/shown.h"
#include "tests/unit/case_names.h"

namespace {

struct ShownCase {
    const char* what;
    void (*change)(VgaState& v);
    bool palette, border, display; // what differs from the picture shown
};

// The VGA state shown: entries 1 and 2 the same red, 3 green, the border entry 1.
VgaState shown_state() {
    VgaState v;
    for (int e : {1, 2}) v.dac[3 * e] = 63;
    v.dac[3 * 3 + 1] = 63;
    v.border = 1;
    v.display[PLATFORM_PIXELS - 1] = 3;
    return v;
}

const ShownCase CASES[] = {
    {"nothing", [](VgaState&) {}, false, false, false},
    {"a pixel", [](VgaState& v) { v.display[0] = 3; }, false, false, true},
    {"the last pixel", [](VgaState& v) { v.display[PLATFORM_PIXELS - 1] = 0; }, false, false, true},
    {"an entry no pixel shows", [](VgaState& v) { v.dac[3 * 200 + 2] = 1; }, true, false, false},
    {"the border's own entry", [](VgaState& v) { v.dac[3 * 1 + 2] = 5; }, true, true, false},
    {"the border to another colour", [](VgaState& v) { v.border = 3; }, false, true, false},
    {"the border to the same colour", [](VgaState& v) { v.border = 2; }, false, false, false},
};

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, TellsWhatDiffers) {
    const ShownCase& c = GetParam();
    ShownPicture shown;
    VgaState v = shown_state();
    shown.take(v);
    c.change(v);
    EXPECT_EQ(shown.palette_differs(v), c.palette);
    EXPECT_EQ(shown.border_differs(v), c.border);
    EXPECT_EQ(shown.display_differs(v), c.display);
    EXPECT_EQ(shown.differs(v), c.palette || c.border || c.display);
    shown.take(v);
    EXPECT_FALSE(shown.differs(v)) << "shown now";
}

INSTANTIATE_TEST_SUITE_P(Picture, Shown, ::testing::ValuesIn(CASES), NamedByWhat());

TEST(DacToRgb, GivesEachEntryAsRrGgBb) {
    uint8_t dac[PLATFORM_DAC_BYTES] = {};
    dac[0] = 63;                                         // entry 0: red at full
    dac[3 * 255 + 1] = 32;                               // entry 255: green at half
    dac[3 * 7] = dac[3 * 7 + 1] = dac[3 * 7 + 2] = 0xFF; // above 6 bits: masked
    uint32_t rgb[256];
    dac_to_rgb(dac, rgb);
    EXPECT_EQ(rgb[0], 0xFF0000u);
    EXPECT_EQ(rgb[255], uint32_t{platform_dac_to_8bit(32)} << 8);
    EXPECT_EQ(rgb[7], 0xFFFFFFu);
    EXPECT_EQ(rgb[1], 0u);
}

} // namespace
