// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in font: its record header, glyphs that must look exactly one way, the layout
// rules letters, digits and box lines keep, and that the characters a player has to tell
// apart never share a glyph.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/text.h"

namespace {

using Glyph = std::array<uint8_t, 8>;

Glyph glyph(int code) {
    Glyph rows{};
    const uint8_t* g = builtin_glyph(static_cast<uint8_t>(code));
    for (int row = 0; row < 8; ++row) rows[row] = g[row];
    return rows;
}

bool blank(const Glyph& g) {
    for (uint8_t row : g)
        if (row) return false;
    return true;
}

// The pixels of one column, top row in bit 7.
uint8_t column(const Glyph& g, int x) {
    uint8_t bits = 0;
    for (int row = 0; row < 8; ++row)
        if (g[row] & (0x80 >> x)) bits = static_cast<uint8_t>(bits | (0x80 >> row));
    return bits;
}

std::string hex(int code) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[(code >> 4) & 15], digits[code & 15], 'h'};
}

std::string picture(const Glyph& g) {
    std::string text;
    for (uint8_t row : g) {
        for (int x = 0; x < 8; ++x) text += (row & (0x80 >> x)) ? 'X' : '.';
        text += '\n';
    }
    return text;
}

std::vector<int> codes(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> list;
    for (auto [first, last] : ranges)
        for (int code = first; code <= last; ++code) list.push_back(code);
    return list;
}

bool contains(const std::vector<int>& list, int code) {
    for (int c : list)
        if (c == code) return true;
    return false;
}

const std::vector<int> LATIN_CAPITALS = codes({{0x41, 0x5A}});
const std::vector<int> LATIN_SMALL = codes({{0x61, 0x7A}});
// Ё and ё stand apart from the other letters, at F0h and F1h.
const std::vector<int> RUSSIAN_CAPITALS = codes({{0x80, 0x9F}, {0xF0, 0xF0}});
const std::vector<int> RUSSIAN_SMALL = codes({{0xA0, 0xAF}, {0xE0, 0xEF}, {0xF1, 0xF1}});
const std::vector<int> DIGITS = codes({{0x30, 0x39}});
const std::vector<int> LETTERS_AND_DIGITS =
    codes({{0x30, 0x39}, {0x41, 0x5A}, {0x61, 0x7A}, {0x80, 0xAF}, {0xE0, 0xF1}});

// Ж Ф Ц Ш Щ Ю and ж ф ц ш щ ю.
const std::vector<int> WIDE_LETTERS = {0x86, 0x94, 0x96, 0x98, 0x99, 0x9E,
                                       0xA6, 0xE4, 0xE6, 0xE8, 0xE9, 0xEE};
// g j p q y, д р у, and the tails of Д Ц Щ ц щ.
const std::vector<int> DESCENDERS = {0x67, 0x6A, 0x70, 0x71, 0x79, 0xA4, 0xE0,
                                     0xE3, 0x84, 0x96, 0x99, 0xE6, 0xE9};
// Small letters with an ascender, a dot or a breve above the x-height: b d f h i j k l t, б й ё.
const std::vector<int> TALL_SMALL_LETTERS = {0x62, 0x64, 0x66, 0x68, 0x69, 0x6A,
                                             0x6B, 0x6C, 0x74, 0xA1, 0xA9, 0xF1};

// The record's header is what the text routines go by: with it set as the font, every code
// draws its own glyph in an 8x8 cell, code 0 and code 255 included.
TEST(BuiltinFont, RecordDrawsEachCodeAsItsOwnGlyph) {
    std::vector<uint8_t> surface(SCREEN_BYTES);
    gfx_set_font(builtinFont, 0);
    for (int code : {0x00, 0x01, 0x41, 0x80, 0xA0, 0xFE, 0xFF}) {
        std::fill(surface.begin(), surface.end(), uint8_t{0});
        gfx_put_char_to(static_cast<int16_t>(code), 8, 8, surface.data(), 15);
        const uint8_t* g = builtin_glyph(static_cast<uint8_t>(code));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                bool inCell = x < 8 && y < 8;
                bool ink = inCell && (g[y] & (0x80 >> x));
                EXPECT_EQ(surface[(8 + y) * SCREEN_WIDTH + 8 + x], ink ? 15 : 0)
                    << "code " << code << " at " << x << "," << y;
            }
    }
}

TEST(BuiltinFont, SampleGlyphsAreExact) {
    struct Case {
        int code;
        Glyph rows;
    };
    const Case cases[] = {
        {0x41, {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00}}, // A
        {0x84, {0x38, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0xFE, 0xC6}}, // Д
        {0x8D, {0x66, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x66, 0x00}}, // Н
        {0xB0, {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}}, // light shade
        {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, // full block
        {0xDC, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}}, // lower half block
        {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}}, // left half block
        {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}}, // right half block
        {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}}, // upper half block
    };
    for (const Case& c : cases)
        EXPECT_EQ(glyph(c.code), c.rows) << hex(c.code) << "\n" << picture(glyph(c.code));
}

// Ё and ё are Е and е with the same two dots above, so that a name typed with them reads as
// written: ё keeps е whole under its dots, Ё is Е a row shorter, with its top and bottom bars.
TEST(BuiltinFont, YoIsIeUnderTwoDots) {
    const Glyph ie = glyph(0xA5), yo = glyph(0xF1), capitalIe = glyph(0x85),
                capitalYo = glyph(0xF0);
    for (int y = 2; y < 8; ++y) EXPECT_EQ(yo[y], ie[y]) << "row " << y << "\n" << picture(yo);
    EXPECT_EQ(yo[0], capitalYo[0]);
    EXPECT_EQ(yo[1], 0) << picture(yo);
    EXPECT_EQ(capitalYo[1], 0) << picture(capitalYo);
    // Two dots of two pixels each, apart.
    EXPECT_EQ(std::popcount(yo[0]), 4) << picture(yo);
    EXPECT_EQ(yo[0] & 0x18, 0) << picture(yo);
    EXPECT_EQ(capitalYo[2], capitalIe[0]) << picture(capitalYo);
    EXPECT_EQ(capitalYo[6], capitalIe[6]) << picture(capitalYo);
}

TEST(BuiltinFont, OnlyNulSpaceAndFfAreBlank) {
    for (int code = 0; code < 256; ++code) {
        const bool expectBlank = code == 0x00 || code == 0x20 || code == 0xFF;
        EXPECT_EQ(blank(glyph(code)), expectBlank) << hex(code);
    }
}

TEST(BuiltinFont, OnlyTheWideCyrillicLettersReachTheSpacingColumn) {
    for (int code : LETTERS_AND_DIGITS) {
        const bool wide = contains(WIDE_LETTERS, code);
        EXPECT_EQ(column(glyph(code), 7) != 0, wide) << hex(code) << "\n" << picture(glyph(code));
    }
}

TEST(BuiltinFont, OnlyDescendersGoBelowTheBaseline) {
    for (int code : LETTERS_AND_DIGITS) {
        const Glyph g = glyph(code);
        EXPECT_EQ(g[7] != 0, contains(DESCENDERS, code)) << hex(code) << "\n" << picture(g);
        EXPECT_NE(g[6], 0) << hex(code) << " does not stand on the baseline\n" << picture(g);
    }
}

TEST(BuiltinFont, CapitalsAndDigitsAreFullHeightSmallLettersXHeight) {
    for (const auto* list : {&LATIN_CAPITALS, &RUSSIAN_CAPITALS, &DIGITS})
        for (int code : *list) EXPECT_NE(glyph(code)[0], 0) << hex(code) << " is not full height";
    for (const auto* list : {&LATIN_SMALL, &RUSSIAN_SMALL})
        for (int code : *list) {
            const Glyph g = glyph(code);
            const bool tall = (g[0] | g[1]) != 0;
            EXPECT_EQ(tall, contains(TALL_SMALL_LETTERS, code)) << hex(code) << "\n" << picture(g);
            EXPECT_NE(g[2], 0) << hex(code) << " has no x-height\n" << picture(g);
        }
}

TEST(BuiltinFont, CharactersOfEachTargetGroupAreDistinct) {
    struct Group {
        const char* name;
        std::vector<int> members;
    };
    const Group groups[] = {
        {"Russian small letters", RUSSIAN_SMALL},
        {"Latin small letters", LATIN_SMALL},
        {"punctuation and digits",
         codes({{0x21, 0x2F}, {0x30, 0x39}, {0x3A, 0x40}, {0x5B, 0x60}, {0x7B, 0x7E}})},
        {"Russian letters", codes({{0x80, 0xAF}, {0xE0, 0xF1}})},
        {"Latin letters", codes({{0x41, 0x5A}, {0x61, 0x7A}})},
    };
    EXPECT_EQ(groups[0].members.size(), 33u);
    EXPECT_EQ(groups[2].members.size(), 42u);
    for (const Group& group : groups)
        for (size_t i = 0; i < group.members.size(); ++i)
            for (size_t j = i + 1; j < group.members.size(); ++j)
                EXPECT_NE(glyph(group.members[i]), glyph(group.members[j]))
                    << group.name << ": " << hex(group.members[i]) << " and "
                    << hex(group.members[j]) << " look the same\n"
                    << picture(glyph(group.members[i]));
}

// A box-drawing glyph meets its neighbours only if every arm reaches the cell edge with the
// same pixels as the straight line of its kind, and a side without an arm stays empty.
TEST(BuiltinFont, BoxLinesJoinAtTheCellEdges) {
    enum Arm : uint8_t { None, Single, Double };
    struct Case {
        int code;
        Arm up, down, left, right;
    };
    const Case cases[] = {
        {0xB3, Single, Single, None, None},     {0xB4, Single, Single, Single, None},
        {0xB5, Single, Single, Double, None},   {0xB6, Double, Double, Single, None},
        {0xB7, None, Double, Single, None},     {0xB8, None, Single, Double, None},
        {0xB9, Double, Double, Double, None},   {0xBA, Double, Double, None, None},
        {0xBB, None, Double, Double, None},     {0xBC, Double, None, Double, None},
        {0xBD, Double, None, Single, None},     {0xBE, Single, None, Double, None},
        {0xBF, None, Single, Single, None},     {0xC0, Single, None, None, Single},
        {0xC1, Single, None, Single, Single},   {0xC2, None, Single, Single, Single},
        {0xC3, Single, Single, None, Single},   {0xC4, None, None, Single, Single},
        {0xC5, Single, Single, Single, Single}, {0xC6, Single, Single, None, Double},
        {0xC7, Double, Double, None, Single},   {0xC8, Double, None, None, Double},
        {0xC9, None, Double, None, Double},     {0xCA, Double, None, Double, Double},
        {0xCB, None, Double, Double, Double},   {0xCC, Double, Double, None, Double},
        {0xCD, None, None, Double, Double},     {0xCE, Double, Double, Double, Double},
        {0xCF, Single, None, Double, Double},   {0xD0, Double, None, Single, Single},
        {0xD1, None, Single, Double, Double},   {0xD2, None, Double, Single, Single},
        {0xD3, Double, None, None, Single},     {0xD4, Single, None, None, Double},
        {0xD5, None, Single, None, Double},     {0xD6, None, Double, None, Single},
        {0xD7, Double, Double, Single, Single}, {0xD8, Single, Single, Double, Double},
        {0xD9, Single, None, Single, None},     {0xDA, None, Single, None, Single},
    };
    const uint8_t vertical[] = {0, glyph(0xB3)[0], glyph(0xBA)[0]};
    const uint8_t horizontal[] = {0, column(glyph(0xC4), 0), column(glyph(0xCD), 0)};
    ASSERT_NE(vertical[Single], vertical[Double]);
    ASSERT_NE(horizontal[Single], horizontal[Double]);
    for (const Case& c : cases) {
        const Glyph g = glyph(c.code);
        EXPECT_EQ(g[0], vertical[c.up]) << hex(c.code) << " top\n" << picture(g);
        EXPECT_EQ(g[7], vertical[c.down]) << hex(c.code) << " bottom\n" << picture(g);
        EXPECT_EQ(column(g, 0), horizontal[c.left]) << hex(c.code) << " left\n" << picture(g);
        EXPECT_EQ(column(g, 7), horizontal[c.right]) << hex(c.code) << " right\n" << picture(g);
    }
}

} // namespace
