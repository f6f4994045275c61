// SPDX-License-Identifier: GPL-3.0-or-later
// The title backdrop: a quiet night over the village on the left, where the menus and the
// record table are written, and the corner of the host's log house with its lit window and
// porch on the right.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/tool/art.h"

namespace {

// The house's wall begins at this column; left of it is the night the texts are written on.
constexpr int WALL_X = 186;
// The porch floor the host stands on.
constexpr int PORCH_Y = 159;
// The menus, the results and the record table write in columns 2 to 169 and rows 10 to 149
// (from row 38 down, no further right than column 164), on a slate in a wooden frame that
// stands against the fence. Inside its frame the slate is one plain colour a row.
constexpr int SKYLINE = 150;
// The slate's writing surface, inside its frame.
constexpr int SLATE_X0 = 2, SLATE_Y0 = 6, SLATE_X1 = 170, SLATE_Y1 = 150;

// The night sky: plain bands, one colour each, from the darkest at the top to the horizon.
void draw_sky(Image& img) {
    const int bands = 15, bandH = SKYLINE / bands;
    for (int i = 0; i < bands; ++i)
        img.fill_rect(0, i * bandH, 320, bandH, colour("t_night" + std::to_string(i)));
    img.fill_rect(0, SKYLINE, 320, 200 - SKYLINE, colour("t_night14"));
}

// A few dim stars: in the strip above the texts, and beside them by the house.
void draw_stars(Image& img) {
    uint8_t dim = colour("t_star0"), bright = colour("t_star1");
    const int points[][2] = {{6, 2},    {21, 6},   {39, 3},   {52, 7},   {71, 1},    {86, 5},
                             {99, 2},   {117, 6},  {131, 2},  {146, 7},  {160, 3},   {183, 9},
                             {181, 27}, {169, 68}, {183, 76}, {174, 95}, {184, 109}, {168, 104}};
    for (auto& p : points) img.put(p[0], p[1], dim);
    const int crosses[][2] = {{29, 4}, {108, 4}, {173, 16}, {178, 84}};
    for (auto& p : crosses) {
        img.put(p[0], p[1], bright);
        img.put(p[0] - 1, p[1], dim);
        img.put(p[0] + 1, p[1], dim);
        img.put(p[0], p[1] - 1, dim);
        img.put(p[0], p[1] + 1, dim);
    }
}

// A pale crescent moon between the slate and the corner of the house, with a soft rim.
void draw_moon(Image& img) {
    Image moon(15, 15);
    moon.fill_ellipse(7, 7, 6, 6, colour("t_moon1"));
    moon.fill_ellipse(7, 7, 5, 5, colour("t_moon0"));
    moon.fill_ellipse(10, 5, 5, 5, 0);
    for (int y = 0; y < moon.h; ++y)
        for (int x = 0; x < moon.w; ++x)
            if (moon.get(x, y)) img.put(174 + x, 30 + y, moon.get(x, y));
}

// The slate the texts are written on: a dark board in a wooden frame with a chalk ledge along
// the bottom. Its left edge runs off the
// screen, so the frame shows on three sides.
void draw_slate(Image& img) {
    uint8_t dark = colour("grey0");
    const int left = SLATE_X0 - 2, top = SLATE_Y0 - 3, right = SLATE_X1 + 4, bottom = SLATE_Y1 + 3;
    img.fill_rect(left, top, right - left + 1, bottom - top + 1, colour("wood3"));
    img.frame_rect(left, top, right - left + 1, bottom - top + 1, dark);
    img.hline(left + 1, right - 1, top + 1, colour("wood5"));
    img.vline(right - 1, top + 1, bottom - 1, colour("wood2"));
    img.hline(left + 1, right - 1, bottom - 1, colour("wood2"));
    // The board is one plain colour, with the frame's shadow along its top and a worn, lighter
    // edge by the ledge, both outside the rows the texts are written in.
    img.fill_rect(SLATE_X0, SLATE_Y0, SLATE_X1 - SLATE_X0 + 1, SLATE_Y1 - SLATE_Y0 + 1,
                  colour("t_slate1"));
    img.hline(SLATE_X0, SLATE_X1, SLATE_Y0, colour("t_slate0"));
    img.hline(SLATE_X0, SLATE_X1, SLATE_Y0 + 1, colour("t_slate0"));
    img.hline(SLATE_X0, SLATE_X1, SLATE_Y1, colour("t_slate2"));
    img.hline(SLATE_X0, SLATE_X1, SLATE_Y0 - 1, dark);
    img.vline(SLATE_X1 + 1, SLATE_Y0 - 1, SLATE_Y1 + 1, dark);
    img.hline(SLATE_X0, SLATE_X1, SLATE_Y1 + 1, colour("wood5"));
    // Nail heads in the frame's right corners and a stub of chalk on the ledge.
    for (int y : {top + 1, bottom - 2}) {
        img.fill_rect(right - 2, y, 2, 2, colour("grey5"));
        img.put(right - 2, y, colour("grey7"));
    }
    img.fill_rect(150, bottom - 1, 6, 2, colour("grey8"));
    img.hline(150, 155, bottom + 1, dark);
}

// The far hills low on the horizon, the village on them with its few lit windows, and a
// dark tree by the house; all of it below the texts, or right of them.
void draw_village(Image& img) {
    uint8_t hill0 = colour("t_hill0"), hill1 = colour("t_hill1");
    std::vector<int> far{0,   SKYLINE + 2, 40,  SKYLINE + 1, 80,  SKYLINE + 2,
                         120, SKYLINE,     164, SKYLINE,     175, SKYLINE - 5,
                         186, SKYLINE - 9, 186, 200,         0,   200};
    img.fill_polygon(far, hill0);
    // Little houses: a roof and a body, a lit window in some.
    struct House {
        int x, w;
        bool lit;
    };
    const House houses[] = {{10, 9, true},  {24, 6, false}, {58, 10, true},
                            {74, 7, false}, {101, 8, true}, {139, 9, true}};
    for (auto& h : houses) {
        int top = SKYLINE + 1;
        img.fill_polygon({h.x - 1, top + 2, h.x + h.w / 2, top - 1, h.x + h.w + 1, top + 2}, hill1);
        img.fill_rect(h.x, top + 2, h.w, 6, hill1);
        if (h.lit) img.fill_rect(h.x + h.w / 2 - 1, top + 3, 2, 1, colour("t_farwin"));
    }
    // The tree by the corner of the house: a dark crown of a few round clumps on a trunk.
    uint8_t t0 = colour("t_tree0"), t1 = colour("t_tree1");
    img.fill_rect(175, 128, 3, 24, t0);
    img.line(176, 136, 170, 128, t0);
    img.line(177, 134, 182, 127, t0);
    const int clumps[][3] = {{175, 113, 6}, {169, 121, 5}, {181, 120, 5},
                             {175, 124, 6}, {168, 129, 3}, {183, 128, 3}};
    for (auto& c : clumps) img.fill_ellipse(c[0], c[1], c[2], c[2], t0);
    for (auto& c : clumps) img.fill_ellipse(c[0] - 1, c[1] - 2, c[2] / 2, c[2] / 2, t1);
    // The nearer field the fence stands on.
    std::vector<int> near{0, 157, 60, 156, 120, 157, 186, 155, 186, 200, 0, 200};
    img.fill_polygon(near, colour("t_grass0"));
}

// A low picket fence across the field, in front of the far village.
void draw_fence(Image& img) {
    uint8_t f0 = colour("t_fence0"), f1 = colour("t_fence1"), f2 = colour("t_fence2");
    const int top = SKYLINE + 3, foot = 171;
    img.fill_rect(0, top + 4, WALL_X, 2, f1);
    img.fill_rect(0, top + 11, WALL_X, 2, f1);
    for (int x = 2; x < WALL_X - 4; x += 9) {
        img.fill_rect(x, top, 5, foot - top, f1);
        img.put(x + 1, top - 1, f1);
        img.put(x + 2, top - 2, f1);
        img.put(x + 3, top - 1, f1);
        img.vline(x, top, foot, f2);
        img.vline(x + 4, top, foot, f0);
    }
}

// The ground in front of the fence, under the panel: dark grass, lighter toward the front.
void draw_ground(Image& img) {
    img.dither_v(0, SKYLINE + 8, WALL_X, 200 - SKYLINE - 8, colour("t_grass1"), colour("t_grass2"));
    img.fill_rect(0, SKYLINE + 7, WALL_X, 1, colour("t_grass0"));
}

// Grass tufts along the fence foot, in front of the posts.
void draw_tufts(Image& img) {
    for (int x = 3; x < WALL_X; x += 7) {
        img.vline(x, 168, 171, colour("t_grass2"));
        img.vline(x + 2, 169, 171, colour("t_grass1"));
    }
}

// The log wall: rounded logs with dark gaps, cool in the night and warmed by the lamp light
// around the window; round log ends at the corner.
void draw_log_wall(Image& img) {
    const int top = 12, logH = 10;
    uint8_t gap = colour("wood0");
    // Shades of one log from its top edge down, in the night and in the lamp light.
    const char* cool[logH] = {"wood0", "wood3", "wood2", "wood2", "wood2",
                              "wood1", "wood1", "wood1", "wood0", "wood0"};
    const char* warm[logH] = {"wood0",      "wood5",      "wood4",      "wood4", "t_logwarm1",
                              "t_logwarm1", "t_logwarm0", "t_logwarm0", "wood1", "wood0"};
    for (int y = top; y < PORCH_Y; y += logH) {
        for (int x = WALL_X + 4; x < 320; ++x)
            for (int j = 0; j < logH && y + j < PORCH_Y; ++j) {
                double dx = (x - 301) / 1.2, dy = y + j - 68;
                double d = std::sqrt(dx * dx + dy * dy);
                int share = static_cast<int>(17.0 * (1.0 - (d - 18.0) / 52.0));
                bool lit = bayer4(x, y + j) < share;
                img.put(x, y + j, colour(lit ? warm[j] : cool[j]));
            }
        // Bark knots.
        int kx = WALL_X + 20 + (y * 37) % 90;
        img.hline(kx, kx + 3, y + 5, gap);
        // The round log ends at the corner of the house.
        int cx = WALL_X + 5, cy = y + logH / 2;
        img.fill_ellipse(cx, cy, 5, 5, colour("wood3"));
        img.fill_ellipse(cx, cy, 3, 3, colour("wood4"));
        img.ellipse(cx, cy, 5, 5, gap);
        img.put(cx, cy, colour("wood2"));
        img.ellipse(cx, cy, 2, 2, colour("wood2"));
    }
}

// The carved window frame with the warm lamp light inside.
void draw_window(Image& img) {
    int x = 283, y = 40, w = 32, h = 58;
    uint8_t trim = colour("blue_ui4"), trimL = colour("blue_ui5"), dark = colour("grey0");
    // The light inside and the cross of the frame.
    img.fill_rect(x, y, w, h, colour("t_glow1"));
    img.dither_v(x, y, w, h / 2, colour("t_glow0"), colour("t_glow1"));
    img.dither_v(x, y + h / 2, w, h / 2, colour("t_glow1"), colour("t_glow2"));
    // Curtains.
    img.fill_polygon({x, y, x + 9, y, x + 4, y + 30, x + 6, y + h, x, y + h}, colour("red4"));
    img.fill_polygon({x + w, y, x + w - 9, y, x + w - 4, y + 30, x + w - 6, y + h, x + w, y + h},
                     colour("red4"));
    img.line(x + 4, y + 2, x + 2, y + h - 2, colour("red5"));
    img.line(x + w - 4, y + 2, x + w - 2, y + h - 2, colour("red5"));
    // A pot of geranium on the sill.
    img.fill_rect(x + 12, y + h - 8, 8, 7, colour("orange2"));
    img.fill_ellipse(x + 16, y + h - 12, 6, 4, colour("green3"));
    img.put(x + 14, y + h - 14, colour("red6"));
    img.put(x + 18, y + h - 13, colour("red6"));
    img.vline(x + w / 2, y, y + h - 1, trim);
    img.hline(x, x + w - 1, y + h / 3, trim);
    // The frame, and the carved top of the surround.
    img.frame_rect(x - 1, y - 1, w + 2, h + 2, dark);
    img.fill_rect(x - 4, y - 4, w + 8, 3, trim);
    img.fill_rect(x - 4, y + h + 1, w + 8, 4, trim);
    img.vline(x - 3, y - 1, y + h, trim);
    img.vline(x - 2, y - 1, y + h, trimL);
    img.vline(x + w + 1, y - 1, y + h, trim);
    img.vline(x + w + 2, y - 1, y + h, trim);
    img.fill_polygon({x - 6, y - 4, x + w / 2, y - 16, x + w + 6, y - 4}, trim);
    img.fill_polygon({x - 2, y - 5, x + w / 2, y - 13, x + w + 2, y - 5}, trimL);
    img.fill_ellipse(x + w / 2, y - 9, 2, 2, trim);
    for (int i = 0; i < 5; ++i) img.fill_ellipse(x - 2 + i * 9, y + h + 6, 2, 2, trim);
    img.hline(x - 4, x + w + 3, y + h + 5, dark);
    img.hline(x - 6, x + w + 5, y - 4, dark);
}

// The roof edge above the wall with its carved white valance.
void draw_eaves(Image& img) {
    img.fill_rect(WALL_X, 0, 320 - WALL_X + 6, 9, colour("wood1"));
    img.hline(WALL_X, 319, 0, colour("wood0"));
    img.hline(WALL_X, 319, 8, colour("wood0"));
    for (int x = WALL_X; x < 320; x += 8) {
        img.fill_ellipse(x + 4, 9, 3, 3, colour("stone5"));
        img.put(x + 4, 12, colour("stone3"));
    }
    img.fill_rect(WALL_X, 7, 320 - WALL_X + 6, 3, colour("stone6"));
    img.hline(WALL_X, 319, 10, colour("stone4"));
}

// The porch floor boards and the steps down to the ground.
void draw_porch(Image& img) {
    int x0 = WALL_X - 6;
    img.fill_rect(x0, PORCH_Y, 320 - x0, 200 - PORCH_Y, colour("wood3"));
    for (int y = PORCH_Y; y < 200; y += 7) {
        img.hline(x0, 319, y, colour("wood1"));
        img.hline(x0, 319, y + 1, colour("wood5"));
        for (int x = x0 + ((y / 7) % 3) * 17; x < 320; x += 51)
            img.vline(x, y + 1, y + 6, colour("wood1"));
    }
    img.vline(x0, PORCH_Y, 199, colour("wood0"));
    img.hline(x0, 319, PORCH_Y, colour("wood0"));
    // Two steps down onto the ground: lit treads, shaded risers.
    auto step = [&](int x, int y, int w) {
        img.fill_rect(x, y, w, 200 - y, colour("wood2"));
        img.fill_rect(x, y, w, 3, colour("wood4"));
        img.hline(x, x + w - 1, y, colour("wood5"));
        img.hline(x, x + w - 1, y + 3, colour("wood1"));
        img.frame_rect(x - 1, y - 1, w + 1, 202 - y, colour("wood0"));
        img.vline(x + w - 1, y + 4, 199, colour("wood1"));
    };
    step(x0 - 12, 172, 12);
    step(x0 - 24, 186, 12);
    // The edge board of the porch floor.
    img.fill_rect(x0, PORCH_Y, 3, 200 - PORCH_Y, colour("wood2"));
    img.vline(x0, PORCH_Y, 199, colour("wood0"));
    // The wall's foot: a dark plinth log.
    img.fill_rect(WALL_X, PORCH_Y - 3, 320 - WALL_X, 3, colour("wood1"));
}

} // namespace

// The scene without its host; the title backdrop proper has him standing at rest in it.
ART_ITEM(titleScene) {
    Image img(320, 200);
    draw_sky(img);
    draw_stars(img);
    draw_moon(img);
    draw_village(img);
    draw_ground(img);
    draw_fence(img);
    draw_tufts(img);
    draw_slate(img);
    img.blit(art("titleBench"), 0, 154);
    draw_log_wall(img);
    draw_window(img);
    draw_eaves(img);
    draw_porch(img);
    return img;
}
