// SPDX-License-Identifier: GPL-3.0-or-later
// What a redraw of the window touches, without a window: the blocks of the display that
// changed, the output rows and columns that show them, and the rectangles sent to the window
// system.
#include "platform/sdl/rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

// Rectangles compare and print for the checks (found beside DisplayRect, in the global
// namespace).
bool operator==(const DisplayRect& a, const DisplayRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// googletest finds this by the type of its argument and calls it when a check fails, so {24, 7, 8,
// 1} prints as "columns 24+8, rows 7+1", start and size, rather than as raw bytes.
void PrintTo(const DisplayRect& r, std::ostream* os) {
    *os << "columns " << r.x << "+" << r.w << ", rows " << r.y << "+" << r.h;
}

namespace {

using Blocks = std::vector<RowBlocks>;

// Turns the per-row masks into the list of row numbers whose mask is not zero, in rising order, so
// a failed check names the rows.
std::vector<int> marked_rows(const Blocks& changed) {
    std::vector<int> rows;
    for (int r = 0; r < PLATFORM_HEIGHT; ++r)
        if (changed[static_cast<size_t>(r)]) rows.push_back(r);
    return rows;
}

// Copies only the n rectangles that changed_rects reports; the rest of the array is never set. The
// checks compare vectors, so the order of the rectangles counts as well as their values.
std::vector<DisplayRect> rects_for(const Blocks& changed, int outW, int outH) {
    DisplayRect rects[MAX_UPDATE_RECTS];
    int n = changed_rects(changed.data(), outW, outH, rects);
    return {rects, rects + n};
}

// Blocks from..to - 1 of rows top..bottom - 1.
void mark(Blocks& changed, int top, int bottom, int from, int to) {
    // Bit b stands for display columns 8b to 8b + 7. The 1 must be a RowBlocks before the shift,
    // as blocks run to 39 and a plain int is too narrow. Or-ing lets several calls add up in one
    // set of marks.
    for (int r = top; r < bottom; ++r)
        for (int b = from; b < to; ++b) changed[static_cast<size_t>(r)] |= RowBlocks{1} << b;
}

TEST(ChangedBlocks, OnlyTheBlocksThatDifferChangeAndAreTakenOver) {
    std::vector<uint8_t> shown(PLATFORM_PIXELS, 7), display(PLATFORM_PIXELS, 7);
    display[3 * 320 + 319] = 8;  // the last pixel of row 3: block 39
    display[199 * 320] = 9;      // the first of the last row: block 0
    display[50 * 320 + 135] = 1; // column 135: block 16
    display[50 * 320 + 136] = 1; // column 136: block 17
    // Every bit starts set, so the rows expected to be 0 below prove that take_changed_blocks
    // writes each row's mask afresh instead of adding to what was there.
    Blocks changed(PLATFORM_HEIGHT, ~RowBlocks{0});
    take_changed_blocks(shown.data(), display.data(), changed.data());
    for (int r = 0; r < PLATFORM_HEIGHT; ++r) {
        // Columns 135 and 136 are neighbours on either side of a block edge (136 = 17 * 8), so row
        // 50 expects two bits, 16 and 17, which is 3 << 16.
        RowBlocks want = r == 3     ? RowBlocks{1} << 39
                         : r == 199 ? RowBlocks{1}
                         : r == 50  ? RowBlocks{3} << 16
                                    : 0;
        EXPECT_EQ(changed[static_cast<size_t>(r)], want) << r;
    }
    EXPECT_EQ(shown, display);
    // The first call copied the differences into shown, so the same comparison now finds none and
    // must clear the marks it made before.
    take_changed_blocks(shown.data(), display.data(), changed.data());
    EXPECT_EQ(marked_rows(changed), std::vector<int>{});
}

// A palette step redraws the blocks that show a recoloured entry, and only those.
TEST(ChangedBlocks, APaletteStepMarksTheBlocksThatShowARecolouredEntry) {
    std::vector<uint8_t> display(PLATFORM_PIXELS, 7);
    display[10 * 320 + 319] = 20; // entry 20 only at the end of row 10
    display[11 * 320] = 21;       // entry 21 only at the start of row 11
    // Odd columns hold 22 and even ones 23, so each block of row 150 shows both entries, and no
    // pixel of that row is left with 7. That is why the last case expects every row but this one.
    for (int x = 0; x < 320; ++x) display[150 * 320 + x] = static_cast<uint8_t>(x % 2 ? 22 : 23);
    const RowBlocks everyBlock = (RowBlocks{1} << ROW_BLOCKS) - 1;
    struct Case {
        const char* what;
        // Each entry takes three bytes of the palette, and the case raises one of them: entry 20
        // with component 2 changes byte 3 * 20 + 2 = 62. Between them the cases try all three
        // components, as a change in one alone must count.
        std::vector<int> entries; // recoloured: one component each
        int component;
        std::vector<std::pair<int, RowBlocks>> marked; // rows and their blocks
    } cases[] = {
        {"an entry no pixel shows", {200}, 0, {}},
        {"the last pixel of a row", {20}, 2, {{10, RowBlocks{1} << 39}}},
        {"the first pixel of a row", {21}, 1, {{11, RowBlocks{1}}}},
        {"two entries of one row", {22, 23}, 0, {{150, everyBlock}}},
        {"the entry of every row but one",
         {7},
         0,
         [&] {
             // Rows 10 and 11 stay in the list with all their blocks: only one pixel of each was
             // replaced, and the other seven in its block still show entry 7.
             std::vector<std::pair<int, RowBlocks>> rows;
             for (int r = 0; r < 200; ++r)
                 if (r != 150) rows.emplace_back(r, everyBlock);
             return rows;
         }()},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> shown(PLATFORM_DAC_BYTES, 30), dac = shown;
        for (int e : c.entries)
            ++dac[3 * static_cast<size_t>(e) + static_cast<size_t>(c.component)];
        Blocks changed(PLATFORM_HEIGHT, 0);
        uint8_t recoloured[256];
        // True means that the palette differs, not that a block was marked: entry 200 is shown by
        // no pixel, yet the call must still return true.
        EXPECT_TRUE(mark_recoloured_blocks(shown.data(), dac.data(), display.data(), changed.data(),
                                           recoloured))
            << c.what;
        // The array was not initialised, so this also checks that the call sets all 256 flags, the
        // zeros included.
        for (int e = 0; e < 256; ++e)
            EXPECT_EQ(recoloured[e] != 0,
                      std::find(c.entries.begin(), c.entries.end(), e) != c.entries.end())
                << c.what << ": entry " << e;
        std::vector<std::pair<int, RowBlocks>> marked;
        for (int r = 0; r < PLATFORM_HEIGHT; ++r)
            if (changed[static_cast<size_t>(r)])
                marked.emplace_back(r, changed[static_cast<size_t>(r)]);
        EXPECT_EQ(marked, c.marked) << c.what;
    }
}

// The same palette is passed as old and new. The mark on row 42 stands for one left by a pixel
// comparison, and the palette check must add to such marks, never clear them.
TEST(ChangedBlocks, AnUnchangedPaletteLeavesTheMarksAsTheyWere) {
    std::vector<uint8_t> display(PLATFORM_PIXELS, 7), dac(PLATFORM_DAC_BYTES, 30);
    Blocks changed(PLATFORM_HEIGHT, 0);
    changed[42] = RowBlocks{1} << 5; // its pixels changed
    uint8_t recoloured[256];
    EXPECT_FALSE(
        mark_recoloured_blocks(dac.data(), dac.data(), display.data(), changed.data(), recoloured));
    EXPECT_EQ(marked_rows(changed), std::vector<int>{42});
    EXPECT_EQ(changed[42], RowBlocks{1} << 5);
}

// The centre of output row y lies at (2y + 1) * 200 / (2 * outRows) display rows, rounded down. Of
// 240 rows, row 5 gives 11 * 200 / 480 = 4.58, so 4, and row 6 gives 5.42, so 5.
TEST(OutputPixels, EachOutputRowShowsTheDisplayRowUnderItsCentre) {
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

// Each display row or column shows in the output pixels from its first to the next one's.
TEST(OutputPixels, TheFirstOutputOfEachDisplayRowAndColumn) {
    struct Case {
        int outLength, srcLength;
        // With 720 rows for 200, display row 4 starts at output 14 and row 5 at 18, so row 4 fills
        // outputs 14 to 17. The entry one past the last source pixel holds the output length,
        // which closes the last range.
        std::vector<std::pair<int, int>> first; // source pixel, its first output pixel
    } cases[] = {
        {720, 200, {{0, 0}, {4, 14}, {5, 18}, {6, 22}, {199, 716}, {200, 720}}},
        {240, 200, {{0, 0}, {5, 6}, {199, 239}, {200, 240}}},
        {960, 320, {{0, 0}, {1, 3}, {319, 957}, {320, 960}}},
        {1000, 320, {{0, 0}, {1, 3}, {2, 6}, {3, 9}, {4, 12}, {320, 1000}}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> source(static_cast<size_t>(c.outLength));
        for (int i = 0; i < c.outLength; ++i)
            source[static_cast<size_t>(i)] = source_index(i, c.outLength, c.srcLength);
        // One entry more than there are source pixels, so first[s + 1] below can be read for the
        // last one too.
        std::vector<uint16_t> first(static_cast<size_t>(c.srcLength) + 1);
        first_outputs(source.data(), c.outLength, c.srcLength, first.data());
        for (auto [s, want] : c.first)
            EXPECT_EQ(first[static_cast<size_t>(s)], want) << s << " of " << c.outLength;
        // Every output pixel lies between its source pixel's first and the next one's.
        for (int i = 0; i < c.outLength; ++i) {
            size_t s = source[static_cast<size_t>(i)];
            EXPECT_LE(first[s], i);
            EXPECT_GT(first[s + 1], i);
        }
    }
}

// The runs of a display row that the X server's way sends, a gap joining while it is no wider
// than the gap allowed.
TEST(BlockRuns, RunsOfChangedBlocksJoinAcrossGapsUpToTheOneAllowed) {
    struct Case {
        const char* what;
        // Bit 0 is the leftmost block. 0b1100'0101 marks blocks 0, 2, 6 and 7: with a gap of one
        // allowed, block 1 is bridged to give [0, 3), while the three blocks 3 to 5 keep [6, 8)
        // apart.
        RowBlocks blocks;
        int joinGap;
        std::vector<std::pair<int, int>> runs; // [from, to)
    } cases[] = {
        {"none", 0, 3, {}},
        {"the first block", 1, 0, {{0, 1}}},
        {"the last block", RowBlocks{1} << 39, 0, {{39, 40}}},
        {"the whole row", (RowBlocks{1} << 40) - 1, 0, {{0, 40}}},
        {"a gap of two, none allowed", 0b1001, 0, {{0, 1}, {3, 4}}},
        {"a gap of two, one allowed", 0b1001, 1, {{0, 1}, {3, 4}}},
        {"a gap of two, two allowed", 0b1001, 2, {{0, 4}}},
        {"three runs, the narrow gap joined", 0b1100'0101, 1, {{0, 3}, {6, 8}}},
        {"the whole row's gaps allowed", RowBlocks{1} | RowBlocks{1} << 39, 40, {{0, 40}}},
    };
    for (const Case& c : cases) {
        int from[ROW_BLOCKS], to[ROW_BLOCKS];
        int n = block_runs(c.blocks, c.joinGap, from, to);
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i < n; ++i) runs.emplace_back(from[i], to[i]);
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

TEST(TrimRun, ARunNarrowsToItsFirstAndLastChangedPixel) {
    struct Case {
        const char* what;
        // The run is half open, and so is the trimmed one: changes at columns 11 and 30 of 8..32
        // give 11..31.
        int from, to;             // the run, display columns
        std::vector<int> changes; // columns that show the recoloured entry
        // Blocks whose own pixels changed. Which of their pixels did is not known here, so such a
        // block at an end keeps its full width: bit 2 covers columns 16 to 23, and the run ends at
        // 24.
        RowBlocks drawn;
        // A run with nothing to show comes back empty, both ends at its old end. Columns 15 and 24
        // lie just outside 16..24, so that case gives {24, 24}.
        std::pair<int, int> trimmed;
    } cases[] = {
        {"a recoloured pixel in each end block", 8, 32, {11, 30}, 0, {11, 31}},
        {"one recoloured pixel", 8, 16, {15}, 0, {15, 16}},
        {"an end block drawn counts whole", 0, 24, {13}, RowBlocks{1} << 2, {13, 24}},
        {"a first block drawn counts whole", 0, 24, {20}, 1, {0, 21}},
        {"pixels outside the run", 16, 24, {15, 24}, 0, {24, 24}},
        {"nothing changed", 16, 32, {}, 0, {32, 32}},
        {"the row's first and last pixels", 0, 320, {0, 319}, 0, {0, 320}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> row(PLATFORM_WIDTH, 3);
        for (int x : c.changes) row[static_cast<size_t>(x)] = 9;
        uint8_t recoloured[256] = {};
        recoloured[9] = 1;
        // trim_run changes both ends in place, so it gets copies and the case stays as written.
        int from = c.from, to = c.to;
        trim_run(row.data(), c.drawn, recoloured, &from, &to);
        EXPECT_EQ(std::make_pair(from, to), c.trimmed) << c.what;
    }
}

// On a full 3840x2160 screen the picture is 2880x2160; a window of 960x720 shows it at 960x720.
TEST(ChangedRects, TheRectanglesSentForWhatChanged) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 4>> marks; // rows top..bottom, blocks from..to
        // The output size only decides what is worth joining; the rectangles stay in display
        // pixels. The two marks 160 columns apart go as two rectangles at 2880x2160, but as one at
        // 320x240, 24 + 160 + 24 = 208 columns wide.
        int outW, outH;
        // A rectangle may take in unchanged rows: marks on rows 3 and 5 give one of height 3, with
        // row 4 inside it.
        std::vector<DisplayRect> sent;
    } cases[] = {
        {"nothing", {}, 2880, 2160, {}},
        {"one block", {{7, 8, 3, 4}}, 2880, 2160, {{24, 7, 8, 1}}},
        {"a walking visitor over five bands", {{40, 79, 10, 14}}, 2880, 2160, {{80, 40, 32, 39}}},
        {"two rows of one band, trimmed to them",
         {{3, 4, 0, 1}, {5, 6, 0, 1}},
         2880,
         2160,
         {{0, 3, 8, 3}}},
        {"two visitors far apart on a large screen",
         {{100, 140, 2, 5}, {100, 140, 25, 28}},
         2880,
         2160,
         {{16, 100, 24, 40}, {200, 100, 24, 40}}},
        {"the same two in the smallest window: one request",
         {{100, 140, 2, 5}, {100, 140, 25, 28}},
         320,
         240,
         {{16, 100, 208, 40}}},
        {"the whole display", {{0, 200, 0, 40}}, 2880, 2160, {{0, 0, 320, 200}}},
    };
    for (const Case& c : cases) {
        Blocks changed(PLATFORM_HEIGHT, 0);
        for (auto [top, bottom, from, to] : c.marks) mark(changed, top, bottom, from, to);
        EXPECT_EQ(rects_for(changed, c.outW, c.outH), c.sent) << c.what;
    }
}

// However scattered the changes, every changed block is sent, in no more rectangles than a
// redraw may send.
TEST(ChangedRects, EveryChangedBlockIsSentWithinTheLimit) {
    struct Case {
        const char* what;
        // A blockStep of 1 selects the checkerboard: even rows start at block 0, odd ones at block
        // 1, and the step is raised to 2.
        int rowStep, blockStep;
    } cases[] = {
        {"every other block of every row", 1, 2},
        {"every third block of every other row", 2, 3},
        {"every fourth block, every fifth row", 5, 4},
        {"a checkerboard of single blocks", 1, 1},
    };
    // The picture at 320x240 and at 2880x2160, since the output size affects which rectangles are
    // joined.
    for (int size : {1, 9}) {
        for (const Case& c : cases) {
            Blocks changed(PLATFORM_HEIGHT, 0);
            for (int r = 0; r < PLATFORM_HEIGHT; r += c.rowStep)
                for (int b = (c.blockStep == 1 ? r % 2 : 0); b < ROW_BLOCKS;
                     b += std::max(c.blockStep, 2))
                    changed[static_cast<size_t>(r)] |= RowBlocks{1} << b;
            std::vector<DisplayRect> sent = rects_for(changed, 320 * size, 240 * size);
            EXPECT_LE(sent.size(), size_t{MAX_UPDATE_RECTS}) << c.what;
            for (int r = 0; r < PLATFORM_HEIGHT; ++r)
                for (int b = 0; b < ROW_BLOCKS; ++b) {
                    if (!(changed[static_cast<size_t>(r)] >> b & 1)) continue;
                    // A changed block must lie whole inside one rectangle; two that each cover
                    // half of it would not pass. Rectangles may cover unchanged blocks as well,
                    // which joining needs to stay within the limit.
                    bool covered = false;
                    for (const DisplayRect& s : sent)
                        covered = covered || (s.x <= b * 8 && b * 8 + 8 <= s.x + s.w && s.y <= r &&
                                              r < s.y + s.h);
                    EXPECT_TRUE(covered) << c.what << ": row " << r << " block " << b;
                }
        }
    }
}

} // namespace
