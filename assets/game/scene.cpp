// SPDX-License-Identifier: GPL-3.0-or-later
// The game's backdrop: a summer day at the log house. The guests come along the sandy road from
// the right to the door of the porch; a birch stands in front of the house on the left, a
// flower bed by the road, and a plank walk climbs along the wall, the catcher's way off. Also
// the door, the foreground pieces, the speech balloons and the little hedgehog of the score row.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "assets/game/kit.h"

using namespace game_art;

namespace {

// Where the game puts the door, the birch and the fence (their centres).
constexpr int DOOR_X = 88, DOOR_Y = 149, DOOR_W = 38, DOOR_H = 50;
constexpr int BIRCH_X = 47, BIRCH_Y = 121;
constexpr int FENCE_X = 198, FENCE_Y = 162;
// The flower bed stands on the road's far edge, behind everyone who walks the road.
constexpr int BED_X = 198, BED_Y = 149;
// The catcher runs off to the left 6 pixels a frame and 1 up from where he takes a guest, his
// feet 30 rows under his centre: his feet's row at column x, on the walk's top.
constexpr int RUN_FROM_X = 134, RUN_FEET_Y = 160;
int walk_top(int x) {
    return RUN_FEET_Y + 1 - (RUN_FROM_X - x + 5) / 6;
}

// The house: the log wall and where it stands, the porch in front of it.
constexpr int WALL_L = 0, WALL_R = 146, WALL_TOP = 86, WALL_BASE = 156;
constexpr int PORCH_L = 64, PORCH_R = 111, PORCH_TOP = 118, PORCH_BASE = 171;
// The door leaf inside the porch.
constexpr int LEAF_L = 77, LEAF_R = 99, LEAF_TOP = 129, LEAF_BASE = 167;

// The road's edges.
int road_top(int x) {
    return x > 150 ? 157 - (x - 150) / 60 : 157 + (150 - x) / 14;
}
constexpr int ROAD_BOTTOM = 175;

void draw_sky(Image& img) {
    // Flat bands lighter toward the horizon; the score row at the top stays one calm colour.
    const char* bands[] = {"sky1", "sky2", "sky3", "sky4", "sky5", "sky6", "sky7"};
    const int tops[] = {0, 30, 50, 68, 86, 102, 116};
    for (int i = 0; i < 7; ++i) {
        int y0 = tops[i], y1 = i < 6 ? tops[i + 1] : 140;
        img.fill_rect(0, y0, 320, y1 - y0, colour(bands[i]));
        if (i < 6) {
            // A short dithered seam between two bands.
            img.dither_v(0, y1 - 3, 320, 4, colour(bands[i]), colour(bands[i + 1]));
        }
    }
}

void cloud(Image& img, int x, int y, int s) {
    Image c(img.w, img.h);
    uint8_t white = colour("white"), shade = colour("sky7");
    c.fill_ellipse(x, y, 6 * s, 4 * s, shade);
    c.fill_ellipse(x - 7 * s, y + s, 5 * s, 3 * s, shade);
    c.fill_ellipse(x + 8 * s, y + s, 5 * s, 3 * s, shade);
    c.fill_ellipse(x - 2 * s, y - 3 * s, 5 * s, 4 * s, white);
    c.fill_ellipse(x + 4 * s, y - 2 * s, 4 * s, 3 * s, white);
    c.fill_ellipse(x - 7 * s, y - s, 4 * s, 3 * s, white);
    c.fill_ellipse(x + 8 * s, y - s, 3 * s, 2 * s, white);
    c.hline(x - 11 * s, x + 12 * s, y + 3 * s + 1, 0);
    c.fill_rect(x - 14 * s, y + 3 * s, 28 * s, 4 * s, 0);
    img.blit(c, 0, 0);
}

void draw_sun_and_clouds(Image& img) {
    img.fill_ellipse(284, 36, 12, 12, colour("yellow6"));
    img.fill_ellipse(284, 36, 10, 10, colour("yellow7"));
    img.fill_ellipse(281, 33, 4, 4, colour("white"));
    cloud(img, 236, 48, 2);
    cloud(img, 178, 30, 1);
    cloud(img, 300, 70, 1);
}

// The far forest and the meadow up to the road.
void draw_land(Image& img) {
    // A line of far spruces along the horizon.
    std::vector<int> forest{150, 140};
    for (int x = 150; x <= 320; x += 6) {
        int h = 10 + ((x * 37) % 11);
        forest.push_back(x);
        forest.push_back(128 - h / 2);
        forest.push_back(x + 3);
        forest.push_back(128 - h);
        forest.push_back(x + 6);
        forest.push_back(128 - h / 2);
    }
    forest.push_back(320);
    forest.push_back(140);
    img.fill_polygon(forest, colour("g_far1"));
    for (int x = 153; x < 320; x += 6) img.vline(x, 124, 130, colour("g_far0"));
    img.fill_rect(150, 126, 170, 14, colour("g_far1"));
    // Rolling meadow: a far hill, then the near field.
    img.fill_polygon({140, 134, 200, 128, 260, 131, 320, 126, 320, 200, 140, 200},
                     colour("g_hill1"));
    img.fill_polygon({140, 140, 220, 136, 320, 139, 320, 200, 140, 200}, colour("g_hill2"));
    img.fill_rect(0, 140, 320, 60, colour("green5"));
    img.fill_polygon({140, 140, 220, 136, 320, 139, 320, 146, 140, 146}, colour("g_hill2"));
    img.dither_v(140, 144, 180, 8, colour("g_hill2"), colour("green5"));
    // The near grass at the bottom.
    img.fill_rect(0, ROAD_BOTTOM, 320, 200 - ROAD_BOTTOM, colour("green4"));
}

void draw_road(Image& img) {
    uint8_t sand = colour("g_path3"), sandL = colour("g_path4"), sandD = colour("g_path2");
    for (int x = 0; x < 320; ++x) {
        int t = road_top(x), b = ROAD_BOTTOM + ((x / 23) % 2);
        img.vline(x, t, b - 1, sand);
        img.put(x, t, colour("g_path1"));
        img.put(x, t + 1, sandD);
        img.put(x, b - 1, sandD);
    }
    // Trodden lines and the odd pebble.
    for (int x = 112; x < 320; ++x) {
        int t = road_top(x);
        if ((x / 9) % 3) img.put(x, t + 5, sandD);
        if ((x / 7) % 4 == 1) img.put(x, t + 11, sandD);
        if ((x / 11) % 3 == 0) img.put(x, t + 3, sandL);
        if ((x / 13) % 3 == 1) img.put(x, t + 9, sandL);
    }
    const int pebbles[][2] = {{132, 170}, {176, 166}, {241, 171}, {266, 161},
                              {300, 168}, {215, 163}, {158, 172}, {290, 165}};
    for (auto& p : pebbles) {
        img.fill_rect(p[0], p[1], 2, 1, colour("stone5"));
        img.put(p[0], p[1] + 1, colour("g_path1"));
        img.put(p[0] + 1, p[1] + 1, colour("g_path1"));
    }
    // Grass tufts along both edges.
    uint8_t g1 = colour("green3"), g2 = colour("green4"), g3 = colour("green6");
    for (int x = 3; x < 320; x += 7 + (x % 5)) {
        int t = road_top(x);
        img.put(x, t, g1);
        img.put(x + 1, t - 1, g1);
        img.put(x + 2, t, g1);
        int b = ROAD_BOTTOM + ((x / 23) % 2);
        img.vline(x + 3, b - 2, b, g2);
        img.put(x + 2, b - 1, g2);
        img.put(x + 4, b - 2, g2);
    }
    // The meadow in front: a lighter band, tufts and flowers.
    img.dither_v(0, 186, 320, 6, colour("green5"), colour("green4"));
    img.fill_rect(0, 192, 320, 8, colour("green4"));
    for (int x = 2; x < 320; x += 3 + (x % 4)) {
        int y = 179 + (x * 13) % 20;
        img.put(x, y, g3);
        img.put(x + 1, y - 1, g3);
        img.put(x, y + 1, colour("green3"));
    }
    uint8_t petal[] = {colour("white"), colour("yellow7"), colour("red6"), colour("violet6")};
    int i = 0;
    for (int x = 9; x < 320; x += 19 + (x % 7), ++i) {
        int y = 182 + (x * 7) % 15;
        img.put(x, y + 1, colour("green2"));
        img.put(x, y + 2, colour("green2"));
        img.put(x, y, colour("yellow6"));
        img.put(x - 1, y, petal[i % 4]);
        img.put(x + 1, y, petal[i % 4]);
        img.put(x, y - 1, petal[i % 4]);
    }
}

// One row of logs between y0 and y0 + 6, from x0 to x1, with round cut ends on the right.
void log_row(Image& img, int x0, int x1, int y0, bool endRight) {
    uint8_t l0 = colour("wood1"), l1 = colour("wood3"), l2 = colour("wood4"), l3 = colour("wood5");
    img.hline(x0, x1, y0, l0);
    img.hline(x0, x1, y0 + 1, l3);
    img.fill_rect(x0, y0 + 2, x1 - x0 + 1, 3, l2);
    img.hline(x0, x1, y0 + 5, l1);
    img.hline(x0, x1, y0 + 6, l1);
    // Grain: short dark strokes.
    for (int x = x0 + ((y0 * 5) % 13); x < x1 - 4; x += 17 + (y0 % 5)) {
        img.hline(x, x + 3, y0 + 3, l1);
    }
    if (endRight) {
        int cx = x1 + 2, cy = y0 + 3;
        img.fill_ellipse(cx, cy, 3, 3, colour("wood6"));
        img.ellipse(cx, cy, 3, 3, l0);
        img.put(cx, cy, colour("wood4"));
        img.put(cx + 1, cy - 1, colour("wood7"));
    }
}

// A window with a carved casing, the glass top-left at (x, y).
void window(Image& img, int x, int y, int w, int h) {
    uint8_t carve = colour("white"), blue = colour("blue_ui4"), blueD = colour("blue_ui2");
    uint8_t ink = colour("grey0");
    // The carved top, like a little crown, and the sill board.
    img.fill_polygon({x - 5, y - 3, x + w / 2, y - 10, x + w + 5, y - 3}, blue);
    img.fill_rect(x - 5, y - 3, w + 10, 3, blue);
    img.hline(x - 5, x + w + 4, y - 3, carve);
    for (int i = x - 2; i < x + w + 2; i += 4) img.put(i, y - 5, carve);
    img.put(x + w / 2, y - 7, carve);
    img.fill_rect(x - 4, y, 4, h, blue);
    img.fill_rect(x + w, y, 4, h, blue);
    img.vline(x - 3, y + 1, y + h - 2, carve);
    img.vline(x + w + 2, y + 1, y + h - 2, carve);
    img.fill_rect(x - 6, y + h, w + 12, 3, blue);
    img.hline(x - 6, x + w + 5, y + h, carve);
    img.fill_polygon({x - 2, y + h + 3, x + w / 2, y + h + 8, x + w + 2, y + h + 3}, blue);
    img.put(x + w / 2, y + h + 5, carve);
    // The glass: dark inside, sky reflections, a white cross of the frame, the curtains.
    img.fill_rect(x, y, w, h, colour("g_glass1"));
    img.fill_rect(x, y, w, h / 2, colour("g_glass2"));
    img.line(x + 2, y + h / 2 - 2, x + 6, y + 2, colour("g_glass3"));
    img.line(x + w / 2 + 3, y + h - 3, x + w - 3, y + h / 2 + 3, colour("g_glass2"));
    img.fill_polygon({x, y, x + 5, y, x + 2, y + h / 2 + 3, x, y + h / 2 + 3}, colour("red5"));
    img.fill_polygon({x + w, y, x + w - 5, y, x + w - 2, y + h / 2 + 3, x + w, y + h / 2 + 3},
                     colour("red5"));
    img.fill_rect(x, y, w, 2, colour("red6"));
    img.vline(x + w / 2, y, y + h - 1, carve);
    img.hline(x, x + w - 1, y + h / 2, carve);
    img.frame_rect(x - 1, y - 1, w + 2, h + 2, ink);
    img.frame_rect(x - 7, y - 4, w + 14, 1, blueD);
}

void draw_house(Image& img) {
    uint8_t ink = colour("grey0");
    // The stone footing and the log wall.
    img.fill_rect(WALL_L, WALL_BASE - 5, WALL_R - WALL_L + 3, 6, colour("stone3"));
    for (int x = WALL_L; x < WALL_R; x += 9) {
        img.fill_rect(x + 1, WALL_BASE - 4, 7, 3, colour("stone4"));
        img.hline(x + 1, x + 6, WALL_BASE - 4, colour("stone5"));
    }
    img.hline(WALL_L, WALL_R + 2, WALL_BASE, colour("stone1"));
    for (int y = WALL_TOP; y < WALL_BASE - 6; y += 7) log_row(img, WALL_L, WALL_R, y, true);
    // The front gable with its boarding and the little round window under the ridge.
    int apexX = 72, apexY = 24;
    std::vector<int> gable{-10, WALL_TOP, apexX, apexY + 6, WALL_R + 10, WALL_TOP};
    img.fill_polygon(gable, colour("wood4"));
    Image mask(img.w, img.h);
    mask.fill_polygon(gable, 1);
    for (int y = apexY + 8; y < WALL_TOP; y += 4)
        for (int x = 0; x < 170; ++x)
            if (mask.get(x, y)) img.put(x, y, colour("wood3"));
    img.fill_ellipse(apexX, 60, 7, 7, colour("blue_ui4"));
    img.fill_ellipse(apexX, 60, 5, 5, colour("g_glass1"));
    img.fill_ellipse(apexX - 1, 58, 2, 2, colour("g_glass2"));
    img.vline(apexX, 55, 65, colour("white"));
    img.hline(apexX - 5, apexX + 5, 60, colour("white"));
    // The roof edge over the gable: shingles, then the carved white board under them.
    auto slope = [&](int x0, int y0, int x1, int y1) {
        for (int k = 0; k < 7; ++k) {
            const char* c = k < 2 ? "g_roof1" : (k < 5 ? "g_roof3" : "g_roof2");
            img.line(x0, y0 - k, x1, y1 - k, colour(c));
            img.line(x0 + 1, y0 - k, x1 + 1, y1 - k, colour(c));
        }
        img.line(x0, y0 - 7, x1, y1 - 7, ink);
        img.line(x0, y0 + 1, x1, y1 + 1, colour("white"));
        img.line(x0, y0 + 2, x1, y1 + 2, colour("white"));
        img.line(x0, y0 + 3, x1, y1 + 3, colour("blue_ui3"));
    };
    slope(-14, WALL_TOP + 2, apexX, apexY + 2);
    slope(WALL_R + 14, WALL_TOP + 2, apexX, apexY + 2);
    // The carved horse's head on the ridge.
    img.fill_polygon({apexX - 2, apexY - 4, apexX + 3, apexY - 10, apexX + 7, apexY - 9, apexX + 6,
                      apexY - 6, apexX + 2, apexY - 4, apexX + 2, apexY + 2, apexX - 2, apexY + 2},
                     colour("wood5"));
    img.put(apexX + 4, apexY - 8, ink);
    // Scallops hanging from the carved boards.
    for (int t = 4; t < 80; t += 6) {
        int lx = apexX - t, ly = apexY + 2 + (WALL_TOP - apexY) * t / 86 + 4;
        img.put(lx, ly, colour("white"));
        img.put(lx, ly + 1, colour("white"));
        int rx = apexX + t;
        img.put(rx, ly, colour("white"));
        img.put(rx, ly + 1, colour("white"));
    }
    // Windows: the left one is half behind the birch, the right one is where the question
    // comes from.
    window(img, 11, 100, 20, 24);
    window(img, 117, 100, 20, 24);
    // The grass along the footing.
    for (int x = 0; x < WALL_R + 4; x += 3) {
        img.put(x, WALL_BASE + 1, colour("green3"));
        img.put(x + 1, WALL_BASE, colour("green6"));
    }
}

// The plank walk along the wall that the catcher runs off on: it leaves the road by the corner
// of the house and climbs to the left past the birch, on posts set into the footing; the porch
// stands in front of it.
void draw_walk(Image& img) {
    uint8_t ink = colour("grey0");
    const int thick = 6;
    // The posts first, so the walk's edge board covers their tops.
    for (int x = 4; x <= WALL_R; x += 20) {
        int t = walk_top(x) + thick - 1;
        img.fill_rect(x, t, 4, WALL_BASE + 1 - t, colour("wood3"));
        img.vline(x + 1, t, WALL_BASE, colour("wood5"));
        img.vline(x - 1, t, WALL_BASE, ink);
        img.vline(x + 4, t, WALL_BASE, ink);
        img.hline(x, x + 3, t + 2, colour("wood1"));
    }
    for (int x = 0; x <= WALL_R + 8; ++x) {
        int t = walk_top(x);
        img.put(x, t - 1, ink);
        img.put(x, t, colour("wood7"));
        img.vline(x, t + 1, t + 3, colour("wood5"));
        img.put(x, t + 4, colour("wood3"));
        img.put(x, t + thick - 1, ink);
        // The joints of the edge board's planks.
        if (x % 16 == 0) img.vline(x, t, t + 4, colour("wood2"));
        if (x % 16 == 1) img.vline(x, t + 1, t + 3, colour("wood6"));
    }
    img.vline(WALL_R + 9, walk_top(WALL_R + 9) - 1, walk_top(WALL_R + 9) + thick - 1, ink);
}

// The porch in front of the door: its log front, little gable roof and the step; the door
// itself goes into the doorway afterwards.
void draw_porch(Image& img) {
    uint8_t ink = colour("grey0");
    for (int y = PORCH_TOP; y < PORCH_BASE - 4; y += 7) log_row(img, PORCH_L, PORCH_R - 3, y, true);
    // The porch roof.
    int ax = (PORCH_L + PORCH_R) / 2, ay = PORCH_TOP - 20;
    img.fill_polygon({PORCH_L - 6, PORCH_TOP + 3, ax, ay, PORCH_R + 6, PORCH_TOP + 3},
                     colour("wood3"));
    // The gable of the porch: upright boards, lighter than the logs.
    Image inside(img.w, img.h);
    inside.fill_polygon({PORCH_L - 1, PORCH_TOP + 2, ax, ay + 6, PORCH_R + 1, PORCH_TOP + 2}, 1);
    for (int y = ay; y < PORCH_TOP + 3; ++y)
        for (int x = PORCH_L - 2; x < PORCH_R + 2; ++x)
            if (inside.get(x, y))
                img.put(x, y,
                        colour((x - ax + 40) % 5 == 0
                                   ? "wood4"
                                   : ((x - ax + 40) % 5 == 1 ? "wood7" : "wood6")));
    img.hline(PORCH_L - 1, PORCH_R + 1, PORCH_TOP + 2, colour("wood2"));
    for (int k = 0; k < 5; ++k) {
        uint8_t c = colour(k < 2 ? "g_roof1" : "g_roof3");
        img.line(PORCH_L - 7, PORCH_TOP + 3 - k, ax, ay - k, c);
        img.line(PORCH_R + 7, PORCH_TOP + 3 - k, ax, ay - k, c);
    }
    img.line(PORCH_L - 7, PORCH_TOP - 2, ax, ay - 5, ink);
    img.line(PORCH_R + 7, PORCH_TOP - 2, ax, ay - 5, ink);
    img.line(PORCH_L - 5, PORCH_TOP + 4, ax, ay + 1, colour("white"));
    img.line(PORCH_R + 5, PORCH_TOP + 4, ax, ay + 1, colour("white"));
    img.fill_ellipse(ax, ay + 12, 3, 3, colour("yellow6"));
    img.ellipse(ax, ay + 12, 3, 3, colour("orange3"));
    // The door casing.
    uint8_t blue = colour("blue_ui4"), carve = colour("white");
    img.fill_rect(LEAF_L - 4, LEAF_TOP - 5, LEAF_R - LEAF_L + 9, LEAF_BASE - LEAF_TOP + 5, blue);
    img.fill_polygon({LEAF_L - 6, LEAF_TOP - 5, ax, LEAF_TOP - 11, LEAF_R + 6, LEAF_TOP - 5}, blue);
    img.hline(LEAF_L - 6, LEAF_R + 6, LEAF_TOP - 5, carve);
    img.put(ax, LEAF_TOP - 8, carve);
    img.put(ax - 4, LEAF_TOP - 7, carve);
    img.put(ax + 4, LEAF_TOP - 7, carve);
    img.vline(LEAF_L - 3, LEAF_TOP - 3, LEAF_BASE - 1, carve);
    img.vline(LEAF_R + 3, LEAF_TOP - 3, LEAF_BASE - 1, carve);
    img.frame_rect(LEAF_L - 4, LEAF_TOP - 5, LEAF_R - LEAF_L + 9, LEAF_BASE - LEAF_TOP + 5,
                   colour("blue_ui2"));
    // The step: a wide board on two blocks.
    img.fill_rect(PORCH_L - 4, LEAF_BASE, PORCH_R - PORCH_L + 8, 4, colour("wood6"));
    img.hline(PORCH_L - 4, PORCH_R + 3, LEAF_BASE, colour("wood7"));
    img.fill_rect(PORCH_L - 4, LEAF_BASE + 4, PORCH_R - PORCH_L + 8, 2, colour("wood3"));
    img.frame_rect(PORCH_L - 5, LEAF_BASE - 1, PORCH_R - PORCH_L + 10, 7, ink);
    img.fill_rect(PORCH_L - 1, LEAF_BASE + 6, 5, 2, colour("stone3"));
    img.fill_rect(PORCH_R - 4, LEAF_BASE + 6, 5, 2, colour("stone3"));
}

// The scene without the door leaf and the foreground pieces.
Image base_scene() {
    Image img(320, 200);
    draw_sky(img);
    draw_sun_and_clouds(img);
    draw_land(img);
    draw_road(img);
    draw_house(img);
    draw_walk(img);
    draw_porch(img);
    return img;
}

// The doorway behind an open door: the warm lamp light of the room, brightest in the middle and
// dimmer toward the frame, over a lit floor; the open leaf's shadow on the hinge side.
void doorway(Image& img) {
    const char* light[] = {"g_lamp0", "g_lamp1", "g_lamp2", "g_lamp3"};
    int w = LEAF_R - LEAF_L + 1, h = LEAF_BASE - LEAF_TOP - 6;
    double cx = LEAF_L + w * 0.55, cy = LEAF_TOP + h * 0.4;
    for (int y = LEAF_TOP; y < LEAF_TOP + h; ++y)
        for (int x = LEAF_L; x <= LEAF_R; ++x) {
            double dx = (x - cx) / (w * 0.62), dy = (y - cy) / (h * 0.75);
            double level = std::min(2.99, 3.2 * std::sqrt(dx * dx + dy * dy));
            int step = static_cast<int>(level);
            if (bayer4(x, y) < static_cast<int>((level - step) * 16)) ++step;
            img.put(x, y, colour(light[std::min(step, 3)]));
        }
    img.fill_rect(LEAF_L, LEAF_BASE - 6, w, 6, colour("g_lamp2"));
    img.hline(LEAF_L, LEAF_R, LEAF_BASE - 6, colour("g_lamp1"));
    img.hline(LEAF_L, LEAF_R, LEAF_BASE - 3, colour("g_lamp3"));
    img.fill_rect(LEAF_L, LEAF_TOP, 3, LEAF_BASE - LEAF_TOP, colour("g_lamp3"));
    img.fill_rect(LEAF_L, LEAF_TOP, w, 2, colour("g_lamp3"));
    img.hline(LEAF_L, LEAF_R, LEAF_TOP, colour("grey0"));
}

// The plank door leaf between x0 and x1 (its hinge side on the left).
void door_leaf(Image& img, int x0, int x1, int shrink) {
    uint8_t ink = colour("grey0");
    int top = LEAF_TOP + shrink, base = LEAF_BASE - shrink / 2;
    int w = x1 - x0 + 1;
    img.fill_polygon({x0, LEAF_TOP, x1 + 1, top, x1 + 1, base, x0, LEAF_BASE}, colour("wood4"));
    for (int i = 1; i < 4; ++i) {
        int x = x0 + w * i / 4;
        for (int y = LEAF_TOP; y < LEAF_BASE; ++y) {
            int yt = LEAF_TOP + (top - LEAF_TOP) * (x - x0) / std::max(1, w);
            int yb = LEAF_BASE + (base - LEAF_BASE) * (x - x0) / std::max(1, w);
            if (y > yt && y < yb) img.put(x, y, colour("wood2"));
        }
    }
    for (int x = x0; x <= x1; ++x) {
        int yt = LEAF_TOP + (top - LEAF_TOP) * (x - x0) / std::max(1, w);
        int yb = LEAF_BASE + (base - LEAF_BASE) * (x - x0) / std::max(1, w);
        img.put(x, yt, ink);
        img.put(x, yb - 1, ink);
        // Two cross battens.
        img.put(x, yt + 6, colour("wood6"));
        img.put(x, yt + 7, colour("wood2"));
        img.put(x, yb - 9, colour("wood6"));
        img.put(x, yb - 8, colour("wood2"));
        if (x == x0 + 1) img.vline(x, yt, yb - 1, colour("wood5"));
    }
    img.vline(x0, LEAF_TOP, LEAF_BASE - 1, ink);
    img.vline(x1 + 1, top, base - 1, ink);
    // The iron ring handle on the free side.
    if (w > 12) {
        int hx = x1 - 4, hy = (top + base) / 2;
        img.ellipse(hx, hy + 1, 2, 2, colour("grey3"));
        img.put(hx, hy - 1, colour("grey5"));
    }
}

// A hedgehog guest seen from behind, stepping over the threshold.
void hedgehog_back(Image& img, int cx, int base) {
    Image h(img.w, img.h);
    uint8_t s1 = colour("g_spine1"), s2 = colour("g_spine2"), s3 = colour("g_spine3");
    uint8_t s4 = colour("g_spine4");
    h.fill_ellipse(cx - 4, base - 2, 3, 2, colour("skin3"));
    h.fill_ellipse(cx + 4, base - 4, 3, 2, colour("skin3"));
    h.fill_ellipse(cx, base - 18, 10, 14, s2);
    // Spines pointing up and out all round.
    for (int i = 0; i < 14; ++i) {
        double a = 3.14159 * (0.08 + i * 0.06);
        int bx = cx + static_cast<int>(std::cos(a) * 8),
            by = base - 18 - static_cast<int>(std::sin(a) * 11);
        int tx = cx + static_cast<int>(std::cos(a) * 13),
            ty = base - 18 - static_cast<int>(std::sin(a) * 17);
        h.fill_polygon({bx - 2, by, tx, ty, bx + 2, by + 1}, s2);
    }
    h.fill_ellipse(cx, base - 20, 7, 10, s3);
    for (int k = 0; k < 9; ++k) {
        int x = cx - 6 + (k * 5) % 13, y = base - 30 + (k * 7) % 20;
        h.line(x, y, x + 1, y - 3, s4);
        h.line(x + 1, y + 1, x + 2, y - 2, s1);
    }
    // Little paws, and the knot of the red scarf at the nape with its end hanging down.
    h.fill_ellipse(cx - 10, base - 14, 2, 3, colour("skin4"));
    h.fill_ellipse(cx + 10, base - 12, 2, 3, colour("skin4"));
    h.outline(colour("grey0"));
    img.blit(h, 0, 0);
    Image sc(img.w, img.h);
    sc.fill_rect(cx - 7, base - 27, 14, 2, colour("red5"));
    sc.fill_polygon({cx + 1, base - 26, cx + 5, base - 26, cx + 6, base - 18, cx + 2, base - 19},
                    colour("red4"));
    sc.outline(colour("grey0"));
    img.blit(sc, 0, 0);
}

Image door_state(int state) {
    Image img = base_scene();
    switch (state) {
    case 0:
        door_leaf(img, LEAF_L, LEAF_R, 0);
        break;
    case 1:
        doorway(img);
        door_leaf(img, LEAF_L, LEAF_L + 11, 3);
        break;
    case 2:
        doorway(img);
        hedgehog_back(img, 89, LEAF_BASE - 1);
        door_leaf(img, LEAF_L, LEAF_L + 3, 5);
        break;
    default:
        doorway(img);
        door_leaf(img, LEAF_L, LEAF_L + 3, 5);
        break;
    }
    return cut_centred(img, DOOR_X, DOOR_Y, DOOR_W, DOOR_H);
}

} // namespace

ART_ITEM(doorFrames0) {
    return door_state(0);
}
ART_ITEM(doorFrames1) {
    return door_state(1);
}
ART_ITEM(doorFrames2) {
    return door_state(2);
}
ART_ITEM(doorFrames3) {
    return door_state(3);
}

// The birch in front of the house, with a currant bush at its foot.
ART_ITEM(foregroundLeft) {
    Image img(88, 116);
    int cx = img.w / 2;
    Image crown(img.w, img.h);
    // Leaves: many small clusters, dark below and lit from above, and a few strands of twigs
    // hanging from the bottom of the crown, as birches have.
    struct Cluster {
        int x, y;
    };
    std::vector<Cluster> clusters;
    std::mt19937 gen(7);
    auto rnd = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 150; ++i) {
        int x = 6 + rnd(76), y = 4 + rnd(38);
        double nx = (x - 44) / 40.0, ny = (y - 22) / 19.0;
        if (nx * nx + ny * ny <= 1.0 && !(x > 62 && y > 36)) clusters.push_back({x, y});
    }
    // Strands hanging on the left, where nothing is under them but the wall.
    for (int x : {9, 17, 27}) {
        for (int y = 30; y < 50 - (x % 3) * 2; y += 3) clusters.push_back({x + (y % 6) / 3, y});
    }
    std::sort(clusters.begin(), clusters.end(),
              [](const Cluster& a, const Cluster& b) { return a.y < b.y; });
    for (auto& c : clusters) {
        crown.fill_ellipse(c.x, c.y, 3, 2, colour(c.y > 30 ? "green2" : "green3"));
        crown.fill_ellipse(c.x - 1, c.y - 1, 2, 1, colour(c.y > 34 ? "green3" : "green5"));
        if (c.y < 26) crown.put(c.x - 1, c.y - 2, colour("green7"));
    }
    crown.outline(colour("darkgreen2"));
    // The white trunk with its black marks.
    Image trunk(img.w, img.h);
    int tx = cx - 5;
    trunk.fill_polygon({tx - 1, img.h - 4, tx + 11, img.h - 4, tx + 8, 10, tx + 2, 10},
                       colour("grey8"));
    trunk.fill_polygon({tx + 6, img.h - 4, tx + 11, img.h - 4, tx + 8, 10, tx + 6, 10},
                       colour("grey6"));
    for (int y = 16; y < img.h - 8; y += 7 + (y % 4)) {
        int w = 3 + (y % 3);
        trunk.hline(tx + (y % 5), tx + (y % 5) + w, y, colour("grey1"));
    }
    trunk.line(tx + 4, 40, tx - 8, 28, colour("grey7"));
    trunk.line(tx + 7, 32, tx + 20, 20, colour("grey7"));
    trunk.outline(colour("grey0"));
    img.blit(trunk, 0, 0);
    img.blit(crown, 0, 0);
    // The bush at the foot.
    Image bush(img.w, img.h);
    const int leaves[][4] = {
        {18, 96, 16, 12}, {36, 100, 12, 10}, {56, 98, 13, 11}, {8, 104, 8, 8}, {28, 106, 14, 9}};
    for (auto& b : leaves) bush.fill_ellipse(b[0], b[1], b[2], b[3], colour("darkgreen5"));
    for (auto& b : leaves)
        bush.fill_ellipse(b[0] - 2, b[1] - 3, b[2] - 5, b[3] - 5, colour("darkgreen7"));
    const int berries[][2] = {{14, 94}, {24, 99}, {44, 95}, {58, 102}, {34, 104}, {8, 101}};
    for (auto& b : berries) {
        bush.fill_rect(b[0], b[1], 2, 2, colour("red5"));
        bush.put(b[0], b[1], colour("red7"));
    }
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (y >= img.h - 2) bush.put(x, y, 0);
    bush.outline(colour("darkgreen1"));
    img.blit(bush, 0, 0);
    // Nothing over the doorway.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (BIRCH_X - img.w / 2 + x >= 68 && BIRCH_Y - img.h / 2 + y > 104) img.put(x, y, 0);
    return img;
}

namespace {

// The flower bed on the road's far edge, edged with a low wattle.
Image flower_bed() {
    Image img(56, 18);
    uint8_t ink = colour("grey0");
    // Leaves and stalks behind the wattle.
    Image leaves(img.w, img.h);
    const int clumps[][3] = {{6, 9, 5}, {16, 8, 6}, {27, 9, 6}, {38, 8, 6}, {49, 9, 5}};
    for (auto& c : clumps) {
        leaves.fill_ellipse(c[0], c[1], c[2], 4, colour("darkgreen5"));
        leaves.fill_ellipse(c[0] - 1, c[1] - 1, c[2] - 3, 2, colour("darkgreen7"));
    }
    leaves.outline(colour("darkgreen1"));
    img.blit(leaves, 0, 0);
    // The flowers: poppies, daisies and cornflowers.
    struct Flower {
        int x, y;
        const char *petal, *middle;
    };
    const Flower flowers[] = {{3, 3, "red6", "grey1"},     {11, 2, "white", "yellow6"},
                              {19, 4, "blue6", "blue2"},   {24, 1, "red6", "grey1"},
                              {32, 3, "white", "yellow6"}, {40, 2, "red6", "grey1"},
                              {46, 4, "blue6", "blue2"},   {52, 2, "white", "yellow6"}};
    for (auto& f : flowers) {
        Image fl(img.w, img.h);
        fl.vline(f.x, f.y + 2, f.y + 6, colour("green3"));
        fl.fill_rect(f.x - 1, f.y - 1, 3, 3, colour(f.petal));
        fl.put(f.x - 2, f.y, colour(f.petal));
        fl.put(f.x + 2, f.y, colour(f.petal));
        fl.put(f.x, f.y - 2, colour(f.petal));
        fl.put(f.x, f.y, colour(f.middle));
        img.blit(fl, 0, 0);
    }
    // The low wattle: two posts and woven rods.
    Image f(img.w, img.h);
    for (int x : {2, 53}) {
        f.fill_rect(x - 1, 8, 3, img.h - 9, colour("wood3"));
        f.vline(x - 1, 8, img.h - 2, colour("wood5"));
    }
    for (int r = 0; r < 2; ++r) {
        int y = 10 + r * 3;
        for (int x = 1; x < img.w - 1; ++x) {
            int wave = ((x + r * 5) / 5) % 2;
            f.put(x, y + wave, colour("wood5"));
            f.put(x, y + wave + 1, colour("wood3"));
        }
    }
    f.outline(ink);
    img.blit(f, 0, 0);
    // Grass at the foot.
    for (int x = 0; x < img.w; x += 2) {
        int h = 2 + (x * 7) % 3;
        img.vline(x, img.h - h, img.h - 1, colour(x % 4 ? "green4" : "green6"));
    }
    return img;
}

} // namespace

// In front of the road: a few tufts of grass and daisies at its near edge, all of them below
// the feet of the catcher and of the guests, so nobody who walks the road loses his feet.
ART_ITEM(foregroundRight) {
    Image img(56, 30);
    // Rows from 24 down are the screen's rows 171 to 176, the road's near edge.
    const int tufts[][2] = {{3, 27}, {12, 26}, {20, 28}, {31, 27}, {40, 26}, {49, 28}};
    for (auto& t : tufts) {
        Image tuft(img.w, img.h);
        int x = t[0], y = t[1];
        tuft.vline(x, y - 2, 29, colour("green4"));
        tuft.vline(x + 1, y - 3, 29, colour("green6"));
        tuft.vline(x + 2, y - 1, 29, colour("green4"));
        tuft.put(x - 1, y - 1, colour("green3"));
        tuft.put(x + 3, y - 2, colour("green6"));
        img.blit(tuft, 0, 0);
    }
    for (int x : {8, 27, 45}) {
        img.put(x, 25, colour("white"));
        img.put(x - 1, 26, colour("white"));
        img.put(x + 1, 26, colour("white"));
        img.put(x, 27, colour("white"));
        img.put(x, 26, colour("yellow6"));
        img.vline(x, 28, 29, colour("green3"));
    }
    return img;
}

// A speech balloon: a rounded body and a short tapering tail to (tipX, tipY), ended in the
// air well above what the balloon speaks for, so it never runs into the house's lines; a dark
// outline and a shadow down to the right stand it off the logs and the roof behind it.
Image balloon(int w, int h, int bx, int by, int bw, int bh, int tailX, int tipX, int tipY) {
    Image img(w, h);
    uint8_t fill = colour("g_paper"), ink = colour("grey0");
    Image shape(w, h);
    int r = 5;
    shape.fill_rect(bx + r, by, bw - 2 * r, bh, 1);
    shape.fill_rect(bx, by + r, bw, bh - 2 * r, 1);
    for (int cx : {bx + r, bx + bw - 1 - r})
        for (int cy : {by + r, by + bh - 1 - r}) shape.fill_ellipse(cx, cy, r, r, 1);
    // The tail: wide where it leaves the body, bending a little on its way down.
    int midX = (tailX + tipX) / 2 + (tipX >= tailX ? -1 : 1), midY = (by + bh + tipY) / 2;
    shape.fill_polygon({tailX - 4, by + bh - 2, tailX + 3, by + bh - 2, midX + 2, midY, tipX, tipY,
                        midX - 1, midY},
                       1);
    for (size_t i = 0; i < shape.px.size(); ++i)
        if (shape.px[i]) img.px[i] = fill;
    // A soft shade along the lower edge inside.
    for (int y = 1; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shape.get(x, y) && !shape.get(x, y + 2) && y < by + bh)
                img.put(x, y, colour("grey7"));
    img.outline(ink);
    Image shadowed(w, h);
    uint8_t shade = colour("grey1");
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (img.get(x, y)) shadowed.put(x + 2, y + 2, shade);
    shadowed.blit(img, 0, 0);
    return shadowed;
}

ART_ITEM(questionBalloon) {
    // Centre (97, 75): the sprite spans x 53..140, y 47..102, its body x 62..137, y 48..68
    // around "Кто там?" at (68, 54); the tail points at the window from above its carving.
    return balloon(88, 56, 9, 1, 76, 21, 61, 69, 37);
}

ART_ITEM(answerBalloon) {
    // Centre (95, 93): the sprite spans x 80..109, y 54..131, its body x 84..107, y 55..78
    // around the character at (92, 63); the tail is as short as the question's and ends in the
    // air at row 87, above the porch's gable, leaning toward the guest at the door below. The
    // rows under it stay clear, so the sprite keeps the height its centre is given for.
    return balloon(30, 78, 4, 1, 24, 24, 14, 11, 33);
}

// The little hedgehog of the score row, one for every guest let in: as tall as the sky's calm
// band at the top allows and as wide as the row's pitch of 8 pixels, less a pixel of sky
// between two, in a dark outline that holds it apart from its neighbours and the sky.
ART_ITEM(scoreIcon) {
    static const char* rows[] = {
        "..o.o..", //
        ".olslo.", //
        "olslslo", //
        "oslslso", //
        "offslso", //
        "nefslso", //
        "offfslo", //
        "offffso", //
        ".offfo.", //
        ".orooro", //
        ".oo..oo", //
    };
    Image img(8, 11);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < 7; ++x) {
            const char* c = nullptr;
            switch (rows[y][x]) {
            case 'o':
            case 'e':
            case 'n':
                c = "grey0";
                break;
            case 's':
                c = "g_spine2";
                break;
            case 'l':
                c = "g_spine4";
                break;
            case 'f':
                c = "skin6";
                break;
            case 'r':
                c = "skin3";
                break;
            default:
                break;
            }
            if (c) img.put(x, y, colour(c));
        }
    return img;
}

ART_ITEM(gameBackdrop) {
    Image img = base_scene();
    draw_at(img, art("doorFrames0"), DOOR_X, DOOR_Y);
    draw_at(img, art("foregroundLeft"), BIRCH_X, BIRCH_Y);
    draw_at(img, flower_bed(), BED_X, BED_Y);
    draw_at(img, art("foregroundRight"), FENCE_X, FENCE_Y);
    return img;
}
