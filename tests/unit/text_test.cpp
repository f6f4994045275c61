// SPDX-License-Identifier: GPL-3.0-or-later
// Text: colour escapes, carriage return and line feed, background cells, the line gap, single
// characters, and texts that run off the surface. A test font whose glyphs can be read back
// from the pixels keeps the tests apart from the shapes of the built-in font.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/cp866.h"
#include "gfx/display.h"
#include "gfx/text.h"
#include "tests/unit/test_support.h"

namespace {

constexpr uint8_t UNTOUCHED = 0xEE;
constexpr int W = SCREEN_WIDTH;

// Width 8, height 8, first code 0. Codes 00h and 20h are blank; every other glyph has the
// code's own bits in row 0, full rows 1 to 6 and the two outer pixels of row 7, so the code
// and the ink of a cell can be read back, and row 7 shows whether the last row was drawn.
std::array<uint8_t, 3 + 256 * 8> make_font() {
    std::array<uint8_t, 3 + 256 * 8> f{};
    f[0] = 8;
    f[1] = 8;
    f[2] = 0;
    for (int c = 1; c < 256; ++c) {
        if (c == 0x20) continue;
        uint8_t* g = &f[3 + c * 8];
        g[0] = static_cast<uint8_t>(c);
        for (int r = 1; r < 7; ++r) g[r] = 0xFF;
        g[7] = 0x81;
    }
    return f;
}
const auto testFont = make_font();

bool bit(int code, int row, int col) {
    return testFont[3 + code * 8 + row] & (0x80 >> col);
}

// A surface of exactly 64000 bytes, so that the sanitizer build catches a write past it.
struct Target {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(SCREEN_BYTES, UNTOUCHED);
    uint8_t* data() { return bytes.data(); }
    uint8_t at(int x, int y) const { return bytes[y * W + x]; }
    // Pixels changed outside the rectangle (x0, y0)..(x1, y1).
    int changed_outside(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < W; ++x)
                if ((x < x0 || x > x1 || y < y0 || y > y1) && at(x, y) != UNTOUCHED) ++n;
        return n;
    }
};

// What one 8x8 cell shows: the glyph, its ink and the colour of the pixels around it.
// A cell of one colour throughout is a blank one (code ' ', ink -1); a cell that is not a
// glyph of the test font cleanly drawn reads as code -2.
struct Cell {
    int code, ink, bg;
    bool operator==(const Cell&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << "{" << c.code << ", " << c.ink << ", " << c.bg << "}";
}
Cell glyph(int code, int ink) {
    return {code, ink, UNTOUCHED};
}
Cell glyph_on(int code, int ink, int bg) {
    return {code, ink, bg};
}
Cell blank(int bg = UNTOUCHED) {
    return {' ', -1, bg};
}

Cell read_cell(const Target& t, int x, int y) {
    bool uniform = true;
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 8; ++i) uniform = uniform && t.at(x + i, y + r) == t.at(x, y);
    if (uniform) return blank(t.at(x, y));
    int ink = t.at(x, y + 1);
    int code = 0;
    for (int i = 0; i < 8; ++i)
        if (t.at(x + i, y) == ink) code |= 0x80 >> i;
    int bg = t.at(x + 1, y + 7);
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 8; ++i)
            if (t.at(x + i, y + r) != (bit(code, r, i) ? ink : bg)) return {-2, ink, bg};
    return {code, ink, bg};
}

std::vector<Cell> read_cells(const Target& t, int x, int y, size_t n) {
    std::vector<Cell> cells;
    for (size_t k = 0; k < n; ++k) cells.push_back(read_cell(t, x + 8 * static_cast<int>(k), y));
    return cells;
}

class Text : public ::testing::Test {
  protected:
    void SetUp() override {
        fresh_machine();
        gfx_set_font(testFont.data(), 0);
    }
    void TearDown() override { gfx_set_font(builtinFont, 0); }
};

struct EscapeCase {
    const char* text;
    std::vector<uint16_t> colours;
    std::vector<Cell> cells;
};

TEST_F(Text, ColourEscapes) {
    std::vector<uint16_t> ten;
    for (uint16_t c = 20; c < 30; ++c) ten.push_back(c);
    const EscapeCase cases[] = {
        {"", {12}, {}},
        {"AB", {12}, {glyph('A', 12), glyph('B', 12)}},
        {"A@1B", {12, 10}, {glyph('A', 12), glyph('B', 10)}},
        {"@1A@0B", {12, 10}, {glyph('A', 10), glyph('B', 12)}},
        {"@0A", {12}, {glyph('A', 12)}},
        {"@9A", ten, {glyph('A', 29)}},
        {"A@@B", {12}, {glyph('A', 12), glyph('@', 12), glyph('B', 12)}},
        {"@1@@A", {12, 10}, {glyph('@', 10), glyph('A', 10)}},
        {"@@1A", {12, 10}, {glyph('@', 12), glyph('1', 12), glyph('A', 12)}},
        {"@@@1A", {12, 10}, {glyph('@', 12), glyph('A', 10)}},
        // An "@" that is no escape is drawn, and the byte after it is an ordinary character.
        {"@x", {12}, {glyph('@', 12), glyph('x', 12)}},
        {"@\x01", {12}, {glyph('@', 12), glyph(0x01, 12)}},
        {"@\xFF", {12}, {glyph('@', 12), glyph(0xFF, 12)}},
        {"A@", {12}, {glyph('A', 12), glyph('@', 12)}},
        {"@", {12}, {glyph('@', 12)}},
        // A digit that names no colour passed is no escape either.
        {"@1A", {12}, {glyph('@', 12), glyph('1', 12), glyph('A', 12)}},
        {"@2A", {12, 10}, {glyph('@', 12), glyph('2', 12), glyph('A', 12)}},
        {"@1@9", {12, 10}, {glyph('@', 10), glyph('9', 10)}},
        // Control codes but CR and LF are drawn as glyphs.
        {"\x01\x1B\x08\x7F",
         {12},
         {glyph(0x01, 12), glyph(0x1B, 12), glyph(0x08, 12), glyph(0x7F, 12)}},
        {"A B", {12}, {glyph('A', 12), blank(), glyph('B', 12)}},
    };
    for (const auto& c : cases) {
        Target t;
        // The colours sit in a block of exactly their number, so that the sanitizer build
        // catches a look at one that was not passed.
        std::vector<uint16_t> colours = c.colours;
        gfx_print_list(c.text, 16, 8, t.data(), colours.data(), static_cast<int>(colours.size()));
        std::vector<Cell> want = c.cells;
        want.push_back(blank()); // the next cell stays untouched
        EXPECT_EQ(read_cells(t, 16, 8, want.size()), want) << '"' << c.text << '"';
        EXPECT_EQ(t.changed_outside(16, 8, 16 + 8 * static_cast<int>(c.cells.size()) - 1, 15), 0)
            << '"' << c.text << '"';
    }
}

TEST_F(Text, PrintToPassesItsColoursInOrder) {
    Target t;
    gfx_print_to("A@2B@1C", 0, 0, t.data(), 12, 10, 0x040E);
    EXPECT_EQ(read_cells(t, 0, 0, 3),
              (std::vector<Cell>{glyph('A', 12), glyph_on('B', 14, 4), glyph('C', 10)}));
}

TEST_F(Text, EachTextStartsInItsFirstColour) {
    Target t;
    gfx_print_to("@1A", 0, 0, t.data(), 12, 10);
    gfx_print_to("B", 8, 0, t.data(), 12, 10);
    EXPECT_EQ(read_cells(t, 0, 0, 2), (std::vector<Cell>{glyph('A', 10), glyph('B', 12)}));
}

TEST_F(Text, CarriageReturnGoesBackToTheLineStart) {
    Target t;
    gfx_print_to("ABC\rD\r\rE", 16, 8, t.data(), 0x040C);
    EXPECT_EQ(read_cells(t, 16, 8, 4),
              (std::vector<Cell>{glyph_on('E', 12, 4), glyph_on('B', 12, 4), glyph_on('C', 12, 4),
                                 blank()}));
    EXPECT_EQ(t.changed_outside(16, 8, 39, 15), 0);
}

TEST_F(Text, LineFeedStartsTheNextLineAtTheXOfTheCall) {
    const struct {
        const char* text;
        int y; // where "B" lands; "A" is always the first cell at (16, 8)
        int x;
    } cases[] = {
        {"A\nB", 16, 16},     {"AAA\nB", 16, 16}, {"A\n\nB", 24, 16},
        {"A\n\n\nB", 32, 16}, {"A\r\nB", 16, 16}, {"A\nAB", 16, 24},
    };
    for (const auto& c : cases) {
        Target t;
        gfx_print_to(c.text, 16, 8, t.data(), 12);
        EXPECT_EQ(read_cell(t, 16, 8), glyph('A', 12)) << c.text;
        EXPECT_EQ(read_cell(t, c.x, c.y), glyph('B', 12)) << c.text;
        // Nothing at column 0 of the new line.
        EXPECT_EQ(read_cell(t, 0, c.y), blank()) << c.text;
    }
    Target t;
    gfx_print_to("\nA", 16, 8, t.data(), 12);
    EXPECT_EQ(read_cell(t, 16, 16), glyph('A', 12));
    EXPECT_EQ(t.changed_outside(16, 16, 23, 23), 0);

    // The colour an escape chose lasts across line feeds.
    Target u;
    gfx_print_to("@1A\nB", 16, 8, u.data(), 12, 10);
    EXPECT_EQ(read_cell(u, 16, 16), glyph('B', 10));
}

TEST_F(Text, BackgroundCells) {
    const struct {
        const char* what;
        int code;
        uint16_t colour;
        Cell cell;
    } cases[] = {
        {"letter on a background", 'A', 0x040C, glyph_on('A', 12, 4)},
        {"space on a background", ' ', 0x040C, blank(4)},
        {"code 0 on a background", 0, 0x040C, blank(4)},
        {"space without background", ' ', 12, blank()},
        {"code 0 without background", 0, 12, blank()},
        {"ink 0 is not transparent", 'A', 0, glyph('A', 0)},
        {"ink 0 on a background", 'A', 0x0400, glyph_on('A', 0, 4)},
    };
    for (const auto& c : cases) {
        Target t;
        gfx_put_char_to(static_cast<int16_t>(c.code), 16, 8, t.data(), c.colour);
        EXPECT_EQ(read_cell(t, 16, 8), c.cell) << c.what;
        EXPECT_EQ(t.changed_outside(16, 8, 23, 15), 0) << c.what;
    }
}

TEST_F(Text, AFieldRedrawnOnItsBackgroundReplacesWhatWasThere) {
    Target t;
    gfx_print_to("ABCD", 16, 8, t.data(), 10);
    gfx_print_to("E. ", 16, 8, t.data(), 0x040C);
    EXPECT_EQ(
        read_cells(t, 16, 8, 4),
        (std::vector<Cell>{glyph_on('E', 12, 4), glyph_on('.', 12, 4), blank(4), glyph('D', 10)}));
}

TEST_F(Text, PutCharDrawsEveryCodeAsItsGlyph) {
    for (int code : {int{'@'}, 0x0D, 0x0A, 0xFF, 0x01}) {
        Target t;
        gfx_put_char_to(static_cast<int16_t>(code), 16, 8, t.data(), 12);
        EXPECT_EQ(read_cell(t, 16, 8), glyph(code, 12)) << code;
    }
    Target t;
    gfx_put_char_to(0x141, 16, 8, t.data(), 12); // only the low byte counts
    EXPECT_EQ(read_cell(t, 16, 8), glyph('A', 12));
}

TEST_F(Text, PrintAndPutCharDrawIntoTheBackBuffer) {
    Target back;
    Surface saved = backBuffer;
    backBuffer = back.data();
    gfx_print("A@1B", 0, 0, 12, 10);
    gfx_put_char('C', 16, 0, 0x040E);
    backBuffer = saved;
    EXPECT_EQ(read_cells(back, 0, 0, 3),
              (std::vector<Cell>{glyph('A', 12), glyph('B', 10), glyph_on('C', 14, 4)}));
}

TEST_F(Text, LineGapAddsRowsToBackgroundsAndLineFeeds) {
    gfx_set_font(testFont.data(), 2);
    Target t;
    gfx_print_to("A\nB", 16, 8, t.data(), 0x040C);
    EXPECT_EQ(read_cell(t, 16, 8), glyph_on('A', 12, 4));
    EXPECT_EQ(read_cell(t, 16, 18), glyph_on('B', 12, 4));
    for (int x = 16; x < 24; ++x) {
        EXPECT_EQ(t.at(x, 16), 4);
        EXPECT_EQ(t.at(x, 17), 4);
        EXPECT_EQ(t.at(x, 26), 4);
        EXPECT_EQ(t.at(x, 27), 4);
        EXPECT_EQ(t.at(x, 28), UNTOUCHED);
    }
    EXPECT_EQ(t.changed_outside(16, 8, 23, 27), 0);

    // Without a background the gap rows stay as they were.
    Target u;
    gfx_print_to("A\nB", 16, 8, u.data(), 12);
    EXPECT_EQ(read_cell(u, 16, 18), glyph('B', 12));
    EXPECT_EQ(u.changed_outside(16, 8, 23, 25), 0);
    for (int x = 16; x < 24; ++x) EXPECT_EQ(u.at(x, 16), UNTOUCHED);
}

TEST_F(Text, ACellAtX312TakesTheLastEightColumns) {
    Target t;
    gfx_put_char_to('A', 312, 8, t.data(), 0x040C);
    EXPECT_EQ(read_cell(t, 312, 8), glyph_on('A', 12, 4));
    EXPECT_EQ(t.changed_outside(312, 8, 319, 15), 0);
}

TEST_F(Text, RecordRowIsTwentyCellsWide) {
    static constexpr auto ivanov = cp866("Иванов");
    // A name of thirteen, an empty one, and one with an "@" that starts no escape.
    for (const char* name : {ivanov.c_str(), "ABCDEFGHIJKLM", "", "@x"}) {
        char row[64];
        std::snprintf(row, sizeof row, "%2d %13s @1%03d", 7, name, 42);
        Target t;
        gfx_print_to(row, 2, 10, t.data(), 12, 10);
        // The row as shown: the escape takes no cell and the score is in the next ones.
        std::string shown = row;
        shown.erase(shown.find("@1"), 2);
        std::vector<Cell> want;
        for (size_t k = 0; k < shown.size(); ++k) {
            auto code = static_cast<uint8_t>(shown[k]);
            int ink = k < 17 ? 12 : 10;
            want.push_back(code == ' ' ? blank() : glyph(code, ink));
        }
        ASSERT_EQ(shown.size(), 20u);
        want.push_back(blank());
        EXPECT_EQ(read_cells(t, 2, 10, want.size()), want) << name;
    }
}

TEST_F(Text, TextOffTheSurfaceIsCutAtItsEdges) {
    // Left: "A" at x = -4 shows its columns 4..7 at 0..3, and nothing at the end of the row
    // above.
    {
        Target t;
        gfx_print_to("A", -4, 8, t.data(), 12);
        for (int r = 0; r < 8; ++r)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(t.at(i, 8 + r), bit('A', r, i + 4) ? 12 : UNTOUCHED) << r << "," << i;
        EXPECT_EQ(t.changed_outside(0, 8, 3, 15), 0);
    }
    // Right: "AB" at x = 316 shows A's columns 0..3 and nothing in the next row.
    {
        Target t;
        gfx_print_to("AB", 316, 8, t.data(), 0x040C);
        for (int r = 0; r < 8; ++r)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(t.at(316 + i, 8 + r), bit('A', r, i) ? 12 : 4) << r << "," << i;
        EXPECT_EQ(t.changed_outside(316, 8, 319, 15), 0);
    }
    // Bottom: a background cell at y = 196 fills rows 196..199 only.
    {
        Target t;
        gfx_print_to("A", 0, 196, t.data(), 0x040C);
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(t.at(i, 196 + r), bit('A', r, i) ? 12 : 4) << r << "," << i;
        EXPECT_EQ(t.changed_outside(0, 196, 7, 199), 0);
    }
    // Top: at y = -3 the rows 3..7 of the glyph show in rows 0..4.
    {
        Target t;
        gfx_print_to("A", 0, -3, t.data(), 12);
        for (int r = 3; r < 8; ++r)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(t.at(i, r - 3), bit('A', r, i) ? 12 : UNTOUCHED) << r << "," << i;
        EXPECT_EQ(t.changed_outside(0, 0, 7, 4), 0);
    }
    // A line too long for the row ends at column 319.
    {
        Target t;
        gfx_print_to(std::string(50, 'A').c_str(), 0, 8, t.data(), 0x040C);
        EXPECT_EQ(read_cell(t, 312, 8), glyph_on('A', 12, 4));
        EXPECT_EQ(t.changed_outside(0, 8, 319, 15), 0);
    }
}

TEST_F(Text, TextFarOffTheSurfaceDrawsNothing) {
    const struct {
        std::string text;
        int16_t x, y;
    } cases[] = {
        {std::string(30, '\n') + "AB", 0, 0},
        {"AB", 320, 0},
        {"AB", -16, 0},
        {"AB", 0, 200},
        {"AB", 0, -8},
        {"AB", -32768, 0},
        {"AB", 32760, 0},
        {"AB", 0, 32767},
        {"AB", 0, -32768},
        {std::string(3000, 'A'), 0, 200},
        {"A\nB", 0, 192 + 8},
    };
    for (const auto& c : cases) {
        Target t;
        gfx_print_to(c.text.c_str(), c.x, c.y, t.data(), 0x040C);
        if (c.text[0] != '\n') gfx_put_char_to('A', c.x, c.y, t.data(), 0x040C);
        EXPECT_EQ(t.changed_outside(0, 0, -1, -1), 0) << c.x << "," << c.y;
    }
}

TEST_F(Text, ManyLinesStopAtTheBottom) {
    gfx_set_font(testFont.data(), 2);
    std::string lines;
    for (int k = 0; k < 40; ++k) lines += "AB\n";
    Target t;
    gfx_print_to(lines.c_str(), 304, 0, t.data(), 0x040C);
    // Twenty lines of 10 rows fill rows 0..199 of columns 304..319, and nothing else.
    EXPECT_EQ(read_cell(t, 304, 190), glyph_on('A', 12, 4));
    EXPECT_EQ(read_cell(t, 312, 190), glyph_on('B', 12, 4));
    EXPECT_EQ(t.changed_outside(304, 0, 319, 199), 0);
}

} // namespace
