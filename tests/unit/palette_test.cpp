// SPDX-License-Identifier: GPL-3.0-or-later
// The colour table: reading and writing the DAC, and the fades, frame by frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/display.h"
#include "gfx/palette.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sys/services.h"
#include "tests/heap/failing_heap.h"
#include "tests/unit/test_support.h"

namespace {

using Colours = std::array<uint8_t, PALETTE_BYTES>;

constexpr uint64_t FRAME_US_LOW = 14285; // 1e6 / 70, rounded down

class PaletteTest : public ::testing::Test {
  protected:
    void SetUp() override { fresh_machine(); }
    void TearDown() override {
        sys_fail_allocations_after(-1);
        outOfMemoryHandler = gfx_out_of_memory;
        headless_set_observer(nullptr);
    }
};

Colours dac() {
    Colours c;
    std::memcpy(c.data(), headless_dac(), PALETTE_BYTES);
    return c;
}

Colours varied(unsigned seed) {
    Colours c;
    for (int i = 0; i < PALETTE_BYTES; ++i) c[i] = static_cast<uint8_t>((i * 37 + seed * 11) % 64);
    return c;
}

// The DAC after each of the fade's frames, in order. Each frame waits for a retrace and then
// writes the DAC, so the clock moves once per frame; an observer sees the DAC as the frame
// before left it, and the last frame's colours are read when the fade has returned.
struct FadeRecord {
    std::vector<Colours> frames;
    uint64_t elapsedUs;
};
FadeRecord record_fade(const uint8_t* goal) {
    std::vector<Colours> seen;
    headless_set_observer([&] { seen.push_back(dac()); });
    uint64_t start = headless_now_us();
    gfx_fade_to(goal);
    headless_set_observer(nullptr);
    FadeRecord r{{}, headless_now_us() - start};
    if (!seen.empty()) r.frames.assign(seen.begin() + 1, seen.end());
    r.frames.push_back(dac());
    return r;
}

// What a 6-bit DAC component shows as, written out: 255 / 63 steps rounded to the nearest, the
// bits above the sixth ignored.
TEST(Dac, ComponentsWidenToTheNearestEightBitValue) {
    const struct {
        uint8_t component, shown;
    } values[] = {{0, 0},    {1, 4},    {2, 8},    {10, 40},   {16, 65},  {31, 125},
                  {32, 130}, {33, 134}, {47, 190}, {50, 202},  {61, 247}, {62, 251},
                  {63, 255}, {64, 0},   {96, 130}, {127, 255}, {255, 255}};
    for (const auto& v : values)
        EXPECT_EQ(platform_dac_to_8bit(v.component), v.shown) << int{v.component};
}

TEST_F(PaletteTest, SetPaletteWritesTheDacAtARetrace) {
    Colours p = varied(3);
    uint64_t before = headless_now_us();
    gfx_set_palette(p.data());
    EXPECT_EQ(dac(), p);
    EXPECT_GT(headless_now_us(), before); // it waited for the retrace
    gfx_set_palette(blackPalette);
    EXPECT_EQ(dac(), Colours{});
}

TEST_F(PaletteTest, GetPaletteReadsTheDac) {
    Colours p = varied(5);
    gfx_set_palette(p.data());

    Palette fresh = gfx_get_palette(nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(sys_block_size(fresh), size_t{PALETTE_BYTES});
    EXPECT_EQ(std::memcmp(fresh, p.data(), PALETTE_BYTES), 0);
    sys_free(fresh);

    Colours mine{};
    EXPECT_EQ(gfx_get_palette(mine.data()), mine.data());
    EXPECT_EQ(mine, p);
}

int handlerCalls = 0;

TEST_F(PaletteTest, GetPaletteOutOfMemoryCallsTheHandler) {
    handlerCalls = 0;
    outOfMemoryHandler = [] { ++handlerCalls; };
    sys_fail_allocations_after(0);
    EXPECT_EQ(gfx_get_palette(nullptr), nullptr);
    EXPECT_EQ(handlerCalls, 1);
    // A palette passed in needs no memory.
    Colours mine{};
    EXPECT_EQ(gfx_get_palette(mine.data()), mine.data());
    EXPECT_EQ(handlerCalls, 1);
}

std::vector<uint8_t> track(const FadeRecord& r, int component) {
    std::vector<uint8_t> values;
    for (const auto& f : r.frames) values.push_back(f[component]);
    return values;
}

TEST_F(PaletteTest, FadeMovesEachComponentOnItsSchedule) {
    Colours start = varied(1), goal = varied(9);
    // Components with known journeys; the rest go from one varied palette to another.
    const struct {
        int component;
        uint8_t from, to;
    } journeys[] = {{0, 0, 10}, {1, 0, 63}, {2, 40, 10}, {3, 63, 0}, {4, 30, 31}, {5, 20, 20}};
    for (const auto& j : journeys) start[j.component] = j.from, goal[j.component] = j.to;
    gfx_set_palette(start.data());

    FadeRecord r = record_fade(goal.data());
    ASSERT_EQ(r.frames.size(), 63u);

    std::vector<uint8_t> upTo10(53, 0);
    for (uint8_t v = 1; v <= 10; ++v) upTo10.push_back(v);
    EXPECT_EQ(track(r, 0), upTo10);

    std::vector<uint8_t> upTo63;
    for (uint8_t v = 1; v <= 63; ++v) upTo63.push_back(v);
    EXPECT_EQ(track(r, 1), upTo63);

    std::vector<uint8_t> downTo10;
    for (uint8_t v = 39; v >= 10; --v) downTo10.push_back(v);
    downTo10.resize(63, 10);
    EXPECT_EQ(track(r, 2), downTo10);

    std::vector<uint8_t> downTo0;
    for (int v = 62; v >= 0; --v) downTo0.push_back(static_cast<uint8_t>(v));
    EXPECT_EQ(track(r, 3), downTo0);

    std::vector<uint8_t> lastStep(62, 30);
    lastStep.push_back(31);
    EXPECT_EQ(track(r, 4), lastStep);

    EXPECT_EQ(track(r, 5), std::vector<uint8_t>(63, 20));

    EXPECT_EQ(r.frames.back(), goal);
    EXPECT_EQ(dac(), goal);
}

TEST_F(PaletteTest, FadeToBlackEndsAllBlack) {
    Colours start = varied(4);
    start[7] = 5;
    start[8] = 63;
    gfx_set_palette(start.data());

    FadeRecord r = record_fade(blackPalette);
    ASSERT_EQ(r.frames.size(), 63u);
    EXPECT_EQ(track(r, 7), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.frames[61][8], 1);
    EXPECT_EQ(dac(), Colours{});
}

TEST_F(PaletteTest, FadeTakesSixtyThreeFramesWhateverItHasToDo) {
    const struct {
        const char* what;
        Colours start;
        Colours goal;
        bool toBlack;
    } cases[] = {
        {"to the palette already shown", varied(2), varied(2), false},
        {"black to black", Colours{}, Colours{}, true},
        {"black to a palette", Colours{}, varied(6), false},
        {"a palette to black", varied(6), Colours{}, true},
    };
    for (const auto& c : cases) {
        gfx_set_palette(c.start.data());
        FadeRecord r = record_fade(c.toBlack ? blackPalette : c.goal.data());
        EXPECT_EQ(r.frames.size(), 63u) << c.what;
        EXPECT_GE(r.elapsedUs, 62 * FRAME_US_LOW) << c.what;
        EXPECT_LE(r.elapsedUs, 63 * (FRAME_US_LOW + 1)) << c.what;
        EXPECT_EQ(dac(), c.goal) << c.what;
        if (c.start == c.goal) {
            for (const auto& f : r.frames) EXPECT_EQ(f, c.goal) << c.what;
        }
    }
}

TEST_F(PaletteTest, FadeStartsFromWhatTheDacShows) {
    // A fade that was cut off is not assumed finished: the next one starts from the DAC.
    Colours half{};
    half.fill(32);
    gfx_set_palette(half.data());
    Colours goal{};
    goal.fill(40);
    FadeRecord r = record_fade(goal.data());
    // 8 steps up: the first rise comes at the 56th frame.
    EXPECT_EQ(r.frames[54][0], 32);
    EXPECT_EQ(r.frames[55][0], 33);
    EXPECT_EQ(dac(), goal);
}

} // namespace
