// SPDX-License-Identifier: GPL-3.0-or-later
// What a redraw of the window surface touches, without a window: the display rows that
// changed, the output rows that show them, and the rectangles sent to the window system.
#include "platform/sdl/rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"

// Spans compare and print for the checks (found beside RowSpan, in the global namespace).
bool operator==(const RowSpan& a, const RowSpan& b) {
    return a.y == b.y && a.h == b.h;
}

void PrintTo(const RowSpan& s, std::ostream* os) {
    *os << "rows " << s.y << " to " << s.y + s.h - 1;
}

namespace {

// The output rows of a picture rows high, as the window maps them.
std::vector<uint16_t> rows_of(int rows) {
    std::vector<uint16_t> source(static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y) source[static_cast<size_t>(y)] = source_index(y, rows, 200);
    return source;
}

std::vector<RowSpan> spans_for(const std::vector<int>& changedRows, int rows, int top) {
    bool changed[PLATFORM_HEIGHT] = {};
    for (int r : changedRows) changed[r] = true;
    std::vector<uint16_t> source = rows_of(rows);
    RowSpan spans[MAX_UPDATE_RECTS];
    int n = changed_spans(source.data(), rows, top, changed, spans);
    return {spans, spans + n};
}

TEST(SurfaceRows, OnlyTheRowsThatDifferChangeAndAreTakenOver) {
    std::vector<uint8_t> shown(PLATFORM_PIXELS, 7), display(PLATFORM_PIXELS, 7);
    display[3 * 320 + 319] = 8; // the last pixel of row 3
    display[199 * 320] = 9;     // the first of the last row
    bool changed[PLATFORM_HEIGHT];
    take_changed_rows(shown.data(), display.data(), changed);
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) EXPECT_EQ(changed[r], r == 3 || r == 199) << r;
    EXPECT_EQ(shown, display);
    take_changed_rows(shown.data(), display.data(), changed);
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) EXPECT_FALSE(changed[r]) << r;
}

// A palette step redraws the rows that show a recoloured entry, and only those.
TEST(SurfaceRows, APaletteStepMarksTheRowsThatShowARecolouredEntry) {
    std::vector<uint8_t> display(PLATFORM_PIXELS, 7);
    display[10 * 320 + 319] = 20; // entry 20 only at the end of row 10
    display[11 * 320] = 21;       // entry 21 only at the start of row 11
    for (int x = 0; x < 320; ++x) display[150 * 320 + x] = static_cast<uint8_t>(x % 2 ? 22 : 23);
    struct Case {
        const char* what;
        std::vector<int> entries; // recoloured: one component each
        int component;
        std::vector<int> marked;
    } cases[] = {
        {"an entry no pixel shows", {200}, 0, {}},
        {"the last pixel of a row", {20}, 2, {10}},
        {"the first pixel of a row", {21}, 1, {11}},
        {"two entries of one row", {22, 23}, 0, {150}},
        {"the entry of every row but the ones above",
         {7},
         0,
         [] {
             std::vector<int> rows;
             for (int r = 0; r < 200; ++r)
                 if (r != 150) rows.push_back(r);
             return rows;
         }()},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> shown(PLATFORM_DAC_BYTES, 30), dac = shown;
        for (int e : c.entries) ++dac[static_cast<size_t>(3 * e + c.component)];
        bool changed[PLATFORM_HEIGHT] = {};
        EXPECT_TRUE(mark_recoloured_rows(shown.data(), dac.data(), display.data(), changed))
            << c.what;
        std::vector<int> marked;
        for (int r = 0; r < PLATFORM_HEIGHT; ++r)
            if (changed[r]) marked.push_back(r);
        EXPECT_EQ(marked, c.marked) << c.what;
    }
}

TEST(SurfaceRows, AnUnchangedPaletteLeavesTheMarksAsTheyWere) {
    std::vector<uint8_t> display(PLATFORM_PIXELS, 7), dac(PLATFORM_DAC_BYTES, 30);
    bool changed[PLATFORM_HEIGHT] = {};
    changed[42] = true; // its pixels changed
    EXPECT_FALSE(mark_recoloured_rows(dac.data(), dac.data(), display.data(), changed));
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) EXPECT_EQ(changed[r], r == 42) << r;
    ++dac[3 * 7];
    std::vector<uint8_t> shown(PLATFORM_DAC_BYTES, 30);
    EXPECT_TRUE(mark_recoloured_rows(shown.data(), dac.data(), display.data(), changed));
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) EXPECT_TRUE(changed[r]) << r;
}

TEST(SurfaceRows, EachOutputRowShowsTheDisplayRowUnderItsCentre) {
    struct Row {
        int y, outRows, shows;
    } rows[] = {
        {0, 240, 0},  {1, 240, 1},  {5, 240, 4},  {6, 240, 5},      {239, 240, 199},
        {17, 720, 4}, {18, 720, 5}, {21, 720, 5}, {22, 720, 6},     {719, 720, 199},
        {0, 1000, 0}, {4, 1000, 0}, {5, 1000, 1}, {999, 1000, 199},
    };
    for (const Row& r : rows)
        EXPECT_EQ(source_index(r.y, r.outRows, 200), r.shows) << r.y << " of " << r.outRows;
}

// At three times 320x240 (720 output rows) display row 5 fills output rows 18 to 21.
TEST(SurfaceRows, TheRectanglesSentCoverEveryOutputRowOfAChangedRow) {
    struct Case {
        const char* what;
        std::vector<int> changed;
        int top;
        std::vector<RowSpan> sent;
    } cases[] = {
        {"one display row", {5}, 0, {{18, 4}}},
        {"one display row below a bar", {5}, 40, {{58, 4}}},
        {"the first and the last", {0, 199}, 0, {{0, 4}, {716, 4}}},
        {"output rows three apart: one rectangle", {5, 7}, 0, {{18, 11}}},
        {"output rows ten apart: two", {5, 9}, 0, {{18, 4}, {32, 4}}},
        {"nothing", {}, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(spans_for(c.changed, 720, c.top), c.sent) << c.what;
}

TEST(SurfaceRows, BeyondSixteenRectanglesTheLastTakesEveryRowAfterIt) {
    std::vector<int> changed;
    for (int r = 0; r < 200; r += 10) changed.push_back(r); // 20 rows, far apart
    std::vector<RowSpan> sent = spans_for(changed, 240, 0);
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_EQ(sent[0], (RowSpan{0, 1}));     // display row 0
    EXPECT_EQ(sent[14], (RowSpan{168, 1}));  // display row 140
    EXPECT_EQ(sent[15], (RowSpan{180, 49})); // display rows 150 to 190
}

} // namespace
