// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite drawing: where each source pixel lands with every flag at every edge, transparency,
// sprites that are off the area or not sound; and the rectangle routines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/chunk.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "sys/services.h"
#include "tests/unit/test_support.h"

namespace {

// Draws sprites and rectangles into surfaces prefilled with a marker byte, then compares the whole
// surface with the expected picture, so a stray write shows as well as a missing one. Sprite tests
// describe the expectation as a Placement and hand it to check; rectangle tests use expect_rect
// for solid areas and expect_pixels for outlines. These helpers return an empty string on a match
// and otherwise name the first wrong pixel, which is why results are compared with "". A new
// Target is made for nearly every drawing, so one case cannot hide behind another's pixels.
constexpr uint8_t UNTOUCHED = 0xEE;
constexpr int W = SCREEN_WIDTH;

// A surface of exactly 64000 bytes, so that the sanitizer build catches a write past it.
struct Target {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(SCREEN_BYTES, UNTOUCHED);
    uint8_t* data() { return bytes.data(); }
    // Does no range check; callers stay within 0..319 and 0..199.
    uint8_t at(int x, int y) const { return bytes[y * W + x]; }
};

// The 10x4 test sprite: pixel (i, j) is 1 + i + 10 j, but 0 (transparent) where i + j is a
// multiple of 3, so every placement also shows that colour 0 leaves the target alone.
uint8_t source_pixel(int i, int j) {
    // Within ten columns 1 + i + 10 j is different for each pixel, so a wrong colour tells which
    // source pixel landed there. Pixel (8, 3) gives 39, while (9, 3) has the sum 12 and becomes 0.
    // The largest value is below the marker 0xEE.
    return (i + j) % 3 == 0 ? 0 : static_cast<uint8_t>(1 + i + 10 * j);
}

// Owns one sprite block for the length of a test. The block is exactly as large as the header and
// pixels need, which is the tightest size gfx_sprite_ok accepts.
struct SpriteBlock {
    Sprite* sprite;
    SpriteBlock(int16_t w, int16_t h, int16_t hotX, int16_t hotY, bool transparent = true) {
        // The header takes 8 bytes and the pixels one byte each, so a 10x4 sprite needs 48.
        sprite = static_cast<Sprite*>(sys_alloc(static_cast<uint16_t>(8 + w * h)));
        *sprite = Sprite{w, h, hotX, hotY};
        uint8_t* px = sprite_pixels(sprite);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                px[j * w + i] =
                    transparent ? source_pixel(i, j) : static_cast<uint8_t>(1 + i + 10 * j);
    }
    ~SpriteBlock() { sys_free(sprite); }
    // A copy would hold the same pointer, and both destructors would free it.
    SpriteBlock(const SpriteBlock&) = delete;
    SpriteBlock& operator=(const SpriteBlock&) = delete;
};

// Where a drawn sprite should show: screen columns firstX..lastX take source columns srcX,
// srcX + stepX, ...; screen rows likewise. Everything else stays untouched.
struct Placement {
    // Both ends are inclusive, and a last below its first means nothing is drawn. For the 10-wide
    // sprite mirrored at x = -3, screen columns 0..6 are visible and column 0 takes source column
    // 9 - 3 = 6, then 5, down to 0: {0, 6, 6, -1}.
    int firstX, lastX, srcX, stepX;
    int firstY, lastY, srcY, stepY;
};

// Compares the whole surface with what the placement says; returns the first difference.
std::string check(const Target& t, const Placement& p, bool transparent = true) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t want = UNTOUCHED;
            if (x >= p.firstX && x <= p.lastX && y >= p.firstY && y <= p.lastY) {
                // With {315, 319, 9, -1}, screen column 319 takes source column 9 - 4 = 5.
                int i = p.srcX + (x - p.firstX) * p.stepX;
                int j = p.srcY + (y - p.firstY) * p.stepY;
                // The transparent argument must match the one the SpriteBlock was built with, as
                // the colours are computed anew here and not read from the sprite.
                uint8_t v = transparent ? source_pixel(i, j) : static_cast<uint8_t>(1 + i + 10 * j);
                // A 0 leaves want at the marker, so a transparent pixel that was written counts as
                // a difference.
                if (v) want = v;
            }
            if (t.at(x, y) != want)
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                       std::to_string(t.at(x, y)) + ", want " + std::to_string(want);
        }
    return "";
}

struct DrawCase {
    const char* what;
    int16_t x, y, flags;
    Placement where;
};

constexpr int16_t NONE = 0;
// Typed int16_t like NONE so that the flags can stand together in a braced loop list, whose
// elements must share one type.
constexpr int16_t BOTH = GFX_MIRROR | GFX_FLIP;

TEST(Draw, SpriteLandsWhereItsFlagsAndTheEdgesSay) {
    // Sizes follow from the 10x4 box: at x = 315 five columns fit, and at y = 197 three rows.
    // Cutting happens on the screen side, so a flag changes which source part survives: at y = -1
    // the plain sprite starts with row 1, the flipped one with row 2. The last case adds unrelated
    // bits to GFX_MIRROR and expects the same result as "inside mirrored".
    const DrawCase cases[] = {
        {"inside", 100, 50, NONE, {100, 109, 0, 1, 50, 53, 0, 1}},
        {"inside mirrored", 100, 50, GFX_MIRROR, {100, 109, 9, -1, 50, 53, 0, 1}},
        {"inside flipped", 100, 50, GFX_FLIP, {100, 109, 0, 1, 50, 53, 3, -1}},
        {"inside turned", 100, 50, BOTH, {100, 109, 9, -1, 50, 53, 3, -1}},
        {"left edge", -3, 0, NONE, {0, 6, 3, 1, 0, 3, 0, 1}},
        {"left edge mirrored", -3, 0, GFX_MIRROR, {0, 6, 6, -1, 0, 3, 0, 1}},
        {"left edge flipped", -3, 0, GFX_FLIP, {0, 6, 3, 1, 0, 3, 3, -1}},
        {"left edge turned", -3, 0, BOTH, {0, 6, 6, -1, 0, 3, 3, -1}},
        {"right edge", 315, 0, NONE, {315, 319, 0, 1, 0, 3, 0, 1}},
        {"right edge mirrored", 315, 0, GFX_MIRROR, {315, 319, 9, -1, 0, 3, 0, 1}},
        {"right edge flipped", 315, 0, GFX_FLIP, {315, 319, 0, 1, 0, 3, 3, -1}},
        {"right edge turned", 315, 0, BOTH, {315, 319, 9, -1, 0, 3, 3, -1}},
        {"top edge", 0, -1, NONE, {0, 9, 0, 1, 0, 2, 1, 1}},
        {"top edge mirrored", 0, -1, GFX_MIRROR, {0, 9, 9, -1, 0, 2, 1, 1}},
        {"top edge flipped", 0, -1, GFX_FLIP, {0, 9, 0, 1, 0, 2, 2, -1}},
        {"top edge turned", 0, -1, BOTH, {0, 9, 9, -1, 0, 2, 2, -1}},
        {"bottom edge", 0, 197, NONE, {0, 9, 0, 1, 197, 199, 0, 1}},
        {"bottom edge mirrored", 0, 197, GFX_MIRROR, {0, 9, 9, -1, 197, 199, 0, 1}},
        {"bottom edge flipped", 0, 197, GFX_FLIP, {0, 9, 0, 1, 197, 199, 3, -1}},
        {"bottom edge turned", 0, 197, BOTH, {0, 9, 9, -1, 197, 199, 3, -1}},
        {"top left corner turned", -3, -1, BOTH, {0, 6, 6, -1, 0, 2, 2, -1}},
        {"bottom right corner", 315, 197, NONE, {315, 319, 0, 1, 197, 199, 0, 1}},
        {"bottom right corner turned", 315, 197, BOTH, {315, 319, 9, -1, 197, 199, 3, -1}},
        {"one column left", -9, 0, NONE, {0, 0, 9, 1, 0, 3, 0, 1}},
        {"one column left mirrored", -9, 0, GFX_MIRROR, {0, 0, 0, 1, 0, 3, 0, 1}},
        {"one row at the bottom flipped", 0, 199, GFX_FLIP, {0, 9, 0, 1, 199, 199, 3, 1}},
        {"other flag bits ignored",
         100,
         50,
         static_cast<int16_t>(0x7FFC | GFX_MIRROR),
         {100, 109, 9, -1, 50, 53, 0, 1}},
    };
    SpriteBlock s(10, 4, 0, 0);
    for (const auto& c : cases) {
        Target t;
        gfx_draw_to(c.x, c.y, s.sprite, t.data(), c.flags);
        EXPECT_EQ(check(t, c.where), "") << c.what;
    }
}

TEST(Draw, HotspotLandsOnTheDrawingPoint) {
    SpriteBlock s(10, 4, 7, 3);
    Target t;
    // The box starts at the point less the hotspot: 107 - 7 = 100 and 53 - 3 = 50.
    gfx_draw_to(107, 53, s.sprite, t.data(), NONE);
    EXPECT_EQ(check(t, {100, 109, 0, 1, 50, 53, 0, 1}), "");
    // The hotspot stays where it is in the unflipped sprite: the flags turn the picture over
    // inside the same box.
    Target u;
    gfx_draw_to(107, 53, s.sprite, u.data(), BOTH);
    EXPECT_EQ(check(u, {100, 109, 9, -1, 50, 53, 3, -1}), "");
}

TEST(Draw, EvenWidthCentredSpriteMirroredCoversTheSameColumns) {
    // Opaque, so that the hotspot column can be read back in any row.
    SpriteBlock s(10, 4, 0, 0, false);
    gfx_set_hotspot(s.sprite, -1, -1); // (5, 2)
    Target plain, mirrored;
    gfx_draw_to(100, 50, s.sprite, plain.data(), NONE);
    gfx_draw_to(100, 50, s.sprite, mirrored.data(), GFX_MIRROR);
    EXPECT_EQ(check(plain, {95, 104, 0, 1, 48, 51, 0, 1}, false), "");
    // The box still starts at 100 - 5 = 95. Column 99 takes source column 9 - (99 - 95) = 5, which
    // the plain drawing puts at column 100.
    EXPECT_EQ(check(mirrored, {95, 104, 9, -1, 48, 51, 0, 1}, false), "");
    // The hotspot column, source column 5, lands one column left of the point.
    EXPECT_EQ(mirrored.at(99, 48), 1 + 5);
}

TEST(Draw, SpriteWhollyOutsideDrawsNothing) {
    SpriteBlock s(10, 4, 0, 0);
    // The near places miss by a single pixel: at x = -10 the last column is -1. The far ones reach
    // the ends of int16_t, where x + width, such as 32767 + 10, no longer fits 16 bits.
    const struct {
        int16_t x, y;
    } places[] = {{-10, 0},   {320, 0},    {0, -4},     {0, 200},      {-10, -4},
                  {320, 200}, {-32768, 0}, {32767, 50}, {100, -32768}, {100, 32767}};
    for (const auto& p : places)
        for (int16_t flags : {NONE, GFX_MIRROR, GFX_FLIP, BOTH}) {
            Target t;
            gfx_draw_to(p.x, p.y, s.sprite, t.data(), flags);
            EXPECT_EQ(check(t, {-1, -2, 0, 1, -1, -2, 0, 1}), "")
                << p.x << "," << p.y << " flags " << flags;
        }
}

TEST(Draw, UnsoundSpritesDrawNothing) {
    // Some headers look harmless if just the product is tested: -4 * -4 is 16, which would fit the
    // 56 pixel bytes, and 32767 * 32767 cut to 16 bits is 1. So the signs must be checked
    // separately and the product taken in a wider type.
    const struct {
        const char* what;
        uint16_t blockSize;
        Sprite header;
    } cases[] = {
        {"width 0", 64, {0, 4, 0, 0}},
        {"height 0", 64, {4, 0, 0, 0}},
        {"negative width", 64, {-4, 4, 0, 0}},
        {"negative height", 64, {4, -4, 0, 0}},
        {"both negative", 64, {-4, -4, 0, 0}},
        {"more pixels than the block", 16, {10, 10, 0, 0}},
        {"one pixel more than the block", 8 + 15, {4, 4, 0, 0}},
        {"huge sizes", 64, {32767, 32767, 0, 0}},
        {"header only", 8, {1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        // Allocated by hand because SpriteBlock would size the block to suit the header.
        auto* sprite = static_cast<Sprite*>(sys_alloc(c.blockSize));
        *sprite = c.header;
        // Non-zero pixels, so that anything drawn by mistake is visible. With a block of 8 bytes
        // the loop does not run.
        for (int i = 8; i < c.blockSize; ++i) reinterpret_cast<uint8_t*>(sprite)[i] = 7;
        EXPECT_FALSE(gfx_sprite_ok(sprite)) << c.what;
        for (int16_t flags : {NONE, GFX_MIRROR, GFX_FLIP, BOTH}) {
            Target t;
            gfx_draw_to(10, 10, sprite, t.data(), flags);
            EXPECT_EQ(check(t, {-1, -2, 0, 1, -1, -2, 0, 1}), "") << c.what;
        }
        sys_free(sprite);
    }
    Target t;
    gfx_draw_to(10, 10, nullptr, t.data(), NONE);
    EXPECT_EQ(check(t, {-1, -2, 0, 1, -1, -2, 0, 1}), "") << "no sprite";

    // A sprite whose pixels exactly fill its block is sound and drawn.
    SpriteBlock exact(10, 4, 0, 0);
    EXPECT_TRUE(gfx_sprite_ok(exact.sprite));
}

TEST(Draw, DrawGoesToTheBackBuffer) {
    Target back;
    // gfx_draw takes no surface and uses the global, so the test points it at its own memory and
    // puts it back before that memory goes away.
    Surface saved = backBuffer;
    backBuffer = back.data();
    SpriteBlock s(10, 4, 0, 0);
    gfx_draw(100, 50, s.sprite, GFX_MIRROR);
    backBuffer = saved;
    EXPECT_EQ(check(back, {100, 109, 9, -1, 50, 53, 0, 1}), "");
}

struct ClipCase {
    int16_t x, y, w, h;
    bool visible;
    // Left at 0 and not compared when the rectangle is invisible; the test makes no promise about
    // what gfx_clip leaves in its arguments then.
    int16_t cx, cy, cw, ch; // the narrowed rectangle, when visible
};

TEST(Rectangles, ClipNarrowsToTheVisibleArea) {
    // A cut at the left or top moves the corner and shrinks the size: x = -5 with width 10 becomes
    // 0 with width 5. The last rows have sums near or past the int16_t limit, such as 32767 +
    // 32767.
    const ClipCase cases[] = {
        {10, 20, 30, 40, true, 10, 20, 30, 40},   {0, 0, 320, 200, true, 0, 0, 320, 200},
        {-5, -5, 10, 10, true, 0, 0, 5, 5},       {315, 195, 10, 10, true, 315, 195, 5, 5},
        {-5, -5, 330, 210, true, 0, 0, 320, 200}, {319, 199, 1, 1, true, 319, 199, 1, 1},
        {-10, 0, 10, 5, false, 0, 0, 0, 0},       {320, 0, 5, 5, false, 0, 0, 0, 0},
        {0, -5, 5, 5, false, 0, 0, 0, 0},         {0, 200, 5, 5, false, 0, 0, 0, 0},
        {0, 0, 0, 5, false, 0, 0, 0, 0},          {0, 0, 5, 0, false, 0, 0, 0, 0},
        {0, 0, -5, 5, false, 0, 0, 0, 0},         {0, 0, 5, -1, false, 0, 0, 0, 0},
        {32000, 0, 100, 10, false, 0, 0, 0, 0},   {-32768, 0, 32767, 5, false, 0, 0, 0, 0},
        {0, 32767, 5, 32767, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // gfx_clip narrows its arguments in place, so it gets copies and the table stays intact.
        int16_t x = c.x, y = c.y, w = c.w, h = c.h;
        bool visible = gfx_clip(x, y, w, h);
        EXPECT_EQ(visible, c.visible) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        if (c.visible) {
            EXPECT_EQ(x, c.cx);
            EXPECT_EQ(y, c.cy);
            EXPECT_EQ(w, c.cw);
            EXPECT_EQ(h, c.ch);
        }
    }
}

struct Rect {
    int16_t x, y, w, h;
};

std::vector<uint8_t> numbered() {
    std::vector<uint8_t> s(SCREEN_BYTES);
    // 320 leaves 69 when divided by 251, so a copy taken one row off differs.
    for (int i = 0; i < SCREEN_BYTES; ++i) s[i] = static_cast<uint8_t>(i % 251); // zeros too
    return s;
}

// The surface with the rectangle's pixels changed by paint and the rest untouched.
template <class F>
std::string expect_rect(const Target& t, int x0, int y0, int x1, int y1, F paint) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < W; ++x) {
            // Bounds are inclusive, and x1 below x0 stands for an empty rectangle.
            uint8_t want = (x >= x0 && x <= x1 && y >= y0 && y <= y1) ? paint(x, y) : UNTOUCHED;
            if (t.at(x, y) != want)
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    return "";
}

TEST(Rectangles, CopyRectCopiesTheClippedRectangleOpaquely) {
    auto source = numbered();
    // Source and target share coordinates: the copy keeps a pixel at the same place.
    auto from = [&](int x, int y) { return source[y * W + x]; };
    Target t;
    // Columns end at 0 + 319 - 1 = 318, leaving column 319 untouched, and the rows, which would
    // run to 229, stop at 199.
    gfx_copy_rect(0, 70, 319, 160, source.data(), t.data());
    EXPECT_EQ(expect_rect(t, 0, 70, 318, 199, from), "");

    Target u;
    gfx_copy_rect(-4, -4, 8, 8, source.data(), u.data());
    EXPECT_EQ(expect_rect(u, 0, 0, 3, 3, from), "");

    for (const Rect& c :
         {Rect{320, 0, 5, 5}, Rect{0, 0, 0, 5}, Rect{-5, 0, 5, 5}, Rect{0, 0, 5, -3}}) {
        Target v;
        gfx_copy_rect(c.x, c.y, c.w, c.h, source.data(), v.data());
        EXPECT_EQ(expect_rect(v, -1, -1, -2, -2, from), "") << c.x << "," << c.y;
    }
}

TEST(Rectangles, FillRectSetsTheClippedRectangle) {
    auto colour = [](int, int) { return uint8_t{0x34}; };
    Target t;
    // Columns -5..4 and rows 195..204 are cut to 0..4 and 195..199; 0x1234 leaves 0x34.
    gfx_fill_rect(-5, 195, 10, 10, 0x1234, t.data()); // only the low byte counts
    EXPECT_EQ(expect_rect(t, 0, 195, 4, 199, colour), "");

    Target whole;
    gfx_fill_rect(0, 0, 320, 200, 0x34, whole.data());
    EXPECT_EQ(expect_rect(whole, 0, 0, 319, 199, colour), "");

    // The first four touch an edge from outside, and the others have a zero or negative side.
    const Rect nothing[] = {{-10, 10, 10, 10}, {320, 10, 10, 10}, {10, -10, 10, 10},
                            {10, 200, 10, 10}, {10, 10, 0, 10},   {10, 10, 10, 0},
                            {10, 10, -1, 10},  {10, 10, 10, -1}};
    for (const auto& c : nothing) {
        Target v;
        gfx_fill_rect(c.x, c.y, c.w, c.h, 0x34, v.data());
        EXPECT_EQ(expect_rect(v, -1, -1, -2, -2, colour), "") << c.x << "," << c.y;
    }
}

// The set of pixels an outline should colour.
template <class F> std::string expect_pixels(const Target& t, uint8_t colour, F inside) {
    // Takes a predicate instead of bounds because an outline has an untouched middle.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < W; ++x)
            if (t.at(x, y) != (inside(x, y) ? colour : UNTOUCHED))
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return "";
}

TEST(Rectangles, FrameRectDrawsTheOutline) {
    Target t;
    gfx_frame_rect(100, 60, 140, 40, 12, t.data());
    EXPECT_EQ(expect_pixels(t, 12,
                            [](int x, int y) {
                                // The far sides lie at 100 + 140 - 1 = 239 and 60 + 40 - 1 = 99.
                                bool cols = (x == 100 || x == 239) && y >= 60 && y <= 99;
                                bool rows = (y == 60 || y == 99) && x >= 100 && x <= 239;
                                return cols || rows;
                            }),
              "");

    // Unlike a fill, an outline of height 1 or less still draws its top row; a width of 0 or less,
    // below, draws nothing.
    for (int16_t h : {int16_t{1}, int16_t{0}, int16_t{-3}}) {
        Target top;
        gfx_frame_rect(100, 60, 140, h, 12, top.data());
        EXPECT_EQ(
            expect_pixels(top, 12, [](int x, int y) { return y == 60 && x >= 100 && x <= 239; }),
            "")
            << "height " << h;
    }
    for (int16_t w : {int16_t{0}, int16_t{-1}}) {
        Target none;
        gfx_frame_rect(100, 60, w, 40, 12, none.data());
        EXPECT_EQ(expect_pixels(none, 12, [](int, int) { return false; }), "") << "width " << w;
    }

    Target column;
    // At width 1 the left and right sides fall on the same column, and 0x10C leaves the low byte
    // 12.
    gfx_frame_rect(5, 5, 1, 3, 0x10C, column.data());
    EXPECT_EQ(expect_pixels(column, 12, [](int x, int y) { return x == 5 && y >= 5 && y <= 7; }),
              "");

    Target screenEdge; // the largest outline the area holds
    gfx_frame_rect(0, 0, 320, 200, 9, screenEdge.data());
    EXPECT_EQ(expect_pixels(screenEdge, 9,
                            [](int x, int y) { return x == 0 || x == 319 || y == 0 || y == 199; }),
              "");
}

// An outline beyond the edges draws what lies inside them and writes nothing outside.
TEST(Rectangles, FrameRectBeyondTheEdgesDrawsWhatLiesInside) {
    Target corner;
    // The box covers columns -5..14 and rows -5..4, so just its right and bottom sides reach the
    // screen.
    gfx_frame_rect(-5, -5, 20, 10, 7, corner.data());
    EXPECT_EQ(
        expect_pixels(corner, 7,
                      [](int x, int y) { return (x == 14 && y <= 4) || (y == 4 && x <= 14); }),
        "");
    Target far;
    // 30000 + 32767 does not fit int16_t; if it wrapped, a side could land in the wrong place. The
    // second box ends at -32768 + 32767 - 1 = -2, short of the screen.
    gfx_frame_rect(30000, -30000, 32767, 32767, 7, far.data());
    gfx_frame_rect(-32768, -32768, 32767, 32767, 7, far.data());
    EXPECT_EQ(expect_pixels(far, 7, [](int, int) { return false; }), "");
    Target around; // one pixel beyond every edge: nothing of it is inside
    // The far sides fall at -1 + 322 - 1 = 320 and -1 + 202 - 1 = 200, the first column and row
    // outside. Clipping the box first and outlining the result would wrongly colour the border.
    gfx_frame_rect(-1, -1, 322, 202, 7, around.data());
    EXPECT_EQ(expect_pixels(around, 7, [](int, int) { return false; }), "");
}

} // namespace
