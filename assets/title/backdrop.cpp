// The title backdrop: a quiet night over the village on the left, where the menus and the
// record table are written, and the corner of the host's log house with its lit window and
// porch on the right.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "assets/tool/art.h"

namespace {

// Everything left of this column and above kTextBottom carries text: only dark colours there.
constexpr int kWallX = 186;
constexpr int kTextBottom = 155;
// The porch floor the host stands on.
constexpr int kPorchY = 159;

void draw_sky(Image& img) {
    const char* bands[] = {"t_sky0", "t_sky1", "t_sky2", "t_sky3", "t_sky4", "t_sky5"};
    int y = 0;
    const int heights[] = {22, 22, 24, 24, 24, 28};
    for (int i = 0; i < 6; ++i) {
        uint8_t a = colour(bands[i]);
        uint8_t b = colour(bands[i < 5 ? i + 1 : 5]);
        img.dither_v(0, y, 320, heights[i], a, b);
        y += heights[i];
    }
    img.fill_rect(0, y, 320, 200 - y, colour("t_sky5"));
}

// A few dim stars: single points and some small crosses.
void draw_stars(Image& img) {
    uint8_t dim = colour("t_star0"), bright = colour("t_star1");
    const int points[][2] = {{12, 6},    {41, 19},  {67, 8},   {93, 27},  {121, 12}, {148, 31},
                             {171, 7},   {27, 44},  {58, 57},  {84, 49},  {112, 66}, {139, 52},
                             {163, 71},  {9, 79},   {36, 92},  {74, 84},  {101, 99}, {131, 88},
                             {157, 103}, {18, 115}, {55, 108}, {178, 42}, {6, 31},   {176, 96}};
    for (auto& p : points) img.put(p[0], p[1], dim);
    const int crosses[][2] = {{30, 14}, {104, 38}, {152, 18}, {63, 72}, {125, 104}, {170, 56}};
    for (auto& p : crosses) {
        img.put(p[0], p[1], bright);
        img.put(p[0] - 1, p[1], dim);
        img.put(p[0] + 1, p[1], dim);
        img.put(p[0], p[1] - 1, dim);
        img.put(p[0], p[1] + 1, dim);
    }
}

// A pale crescent moon, kept as dim as the text area needs.
void draw_moon(Image& img) {
    Image moon(21, 21);
    moon.fill_ellipse(10, 10, 9, 9, colour("t_star1"));
    moon.fill_ellipse(15, 7, 8, 8, 0);
    for (int y = 0; y < moon.h; ++y)
        for (int x = 0; x < moon.w; ++x)
            if (moon.get(x, y)) img.put(136 + x, 14 + y, moon.get(x, y));
}

// The hills, the far village with its few lit windows and the dark trees, on the horizon.
void draw_village(Image& img) {
    uint8_t hill0 = colour("t_hill0"), hill1 = colour("t_hill1");
    std::vector<int> far{0,   124, 30,  114, 62,  119, 96,  110, 132,
                         117, 166, 111, 200, 118, 200, 200, 0,   200};
    img.fill_polygon(far, hill0);
    // Little houses: body and roof, one or two tiny windows.
    struct House {
        int x, y, w, h;
        bool lit;
    };
    const House houses[] = {{14, 122, 14, 9, true},   {34, 125, 10, 7, false},
                            {70, 119, 16, 10, true},  {98, 121, 12, 8, true},
                            {142, 120, 14, 9, false}, {160, 123, 10, 7, true}};
    for (auto& h : houses) {
        img.fill_rect(h.x, h.y, h.w, h.h + 6, hill1);
        img.fill_polygon({h.x - 2, h.y, h.x + h.w / 2, h.y - h.w / 2, h.x + h.w + 2, h.y}, hill1);
        if (h.lit) img.fill_rect(h.x + h.w / 2 - 1, h.y + 3, 2, 2, colour("t_farwin"));
    }
    // A chimney with a thread of smoke.
    img.fill_rect(75, 112, 2, 4, hill1);
    // The nearer hill the fence stands on.
    std::vector<int> near{0, 136, 40, 131, 90, 134, 140, 129, 186, 133, 186, 200, 0, 200};
    img.fill_polygon(near, colour("t_grass0"));
    // Dark round trees at the edges of the field.
    uint8_t t0 = colour("t_tree0"), t1 = colour("t_tree1");
    auto tree = [&](int cx, int base, int r) {
        img.fill_rect(cx - 1, base - r, 3, r, t0);
        img.fill_ellipse(cx, base - r - r / 2, r, r + r / 3, t0);
        img.fill_ellipse(cx - r / 3, base - r - r / 2 - r / 3, r / 2, r / 2, t1);
    };
    tree(6, 136, 12);
    tree(22, 134, 8);
    tree(120, 130, 7);
    tree(176, 133, 9);
}

// A low picket fence across the field, in front of the far village.
void draw_fence(Image& img) {
    uint8_t f0 = colour("t_fence0"), f1 = colour("t_fence1"), f2 = colour("t_fence2");
    img.fill_rect(0, 141, kWallX, 2, f1);
    img.fill_rect(0, 149, kWallX, 2, f1);
    for (int x = 2; x < kWallX - 4; x += 9) {
        img.fill_rect(x, 136, 5, 22, f1);
        img.put(x + 1, 135, f1);
        img.put(x + 2, 134, f1);
        img.put(x + 3, 135, f1);
        img.vline(x, 136, 157, f2);
        img.vline(x + 4, 136, 157, f0);
    }
}

// The ground in front of the fence, under the panel: dark grass and a trodden path.
void draw_ground(Image& img) {
    img.dither_v(0, kTextBottom + 1, kWallX, 200 - kTextBottom - 1, colour("t_grass1"),
                 colour("t_grass2"));
    // Grass tufts along the fence foot.
    for (int x = 3; x < kWallX; x += 7) {
        img.vline(x, 153, 155, colour("t_grass1"));
        img.vline(x + 2, 154, 155, colour("t_grass1"));
    }
    img.fill_rect(0, 156, kWallX, 1, colour("t_grass0"));
}

int bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return m[y & 3][x & 3];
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
    for (int y = top; y < kPorchY; y += logH) {
        for (int x = kWallX + 4; x < 320; ++x)
            for (int j = 0; j < logH && y + j < kPorchY; ++j) {
                double dx = (x - 301) / 1.2, dy = y + j - 68;
                double d = std::sqrt(dx * dx + dy * dy);
                int share = static_cast<int>(17.0 * (1.0 - (d - 18.0) / 52.0));
                bool lit = bayer(x, y + j) < share;
                img.put(x, y + j, colour(lit ? warm[j] : cool[j]));
            }
        // Bark knots.
        int kx = kWallX + 20 + (y * 37) % 90;
        img.hline(kx, kx + 3, y + 5, gap);
        // The round log ends at the corner of the house.
        int cx = kWallX + 5, cy = y + logH / 2;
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
    img.fill_rect(kWallX, 0, 320 - kWallX + 6, 9, colour("wood1"));
    img.hline(kWallX, 319, 0, colour("wood0"));
    img.hline(kWallX, 319, 8, colour("wood0"));
    for (int x = kWallX; x < 320; x += 8) {
        img.fill_ellipse(x + 4, 9, 3, 3, colour("stone5"));
        img.put(x + 4, 12, colour("stone3"));
    }
    img.fill_rect(kWallX, 7, 320 - kWallX + 6, 3, colour("stone6"));
    img.hline(kWallX, 319, 10, colour("stone4"));
}

// The porch floor boards and the steps down to the ground.
void draw_porch(Image& img) {
    int x0 = kWallX - 6;
    img.fill_rect(x0, kPorchY, 320 - x0, 200 - kPorchY, colour("wood3"));
    for (int y = kPorchY; y < 200; y += 7) {
        img.hline(x0, 319, y, colour("wood1"));
        img.hline(x0, 319, y + 1, colour("wood5"));
        for (int x = x0 + ((y / 7) % 3) * 17; x < 320; x += 51)
            img.vline(x, y + 1, y + 6, colour("wood1"));
    }
    img.vline(x0, kPorchY, 199, colour("wood0"));
    img.hline(x0, 319, kPorchY, colour("wood0"));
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
    img.fill_rect(x0, kPorchY, 3, 200 - kPorchY, colour("wood2"));
    img.vline(x0, kPorchY, 199, colour("wood0"));
    // The wall's foot: a dark plinth log.
    img.fill_rect(kWallX, kPorchY - 3, 320 - kWallX, 3, colour("wood1"));
}

} // namespace

// The scene without its host; the title backdrop proper has him standing at rest in it.
ART_ITEM(titleScene) {
    Image img(320, 200);
    draw_sky(img);
    draw_stars(img);
    draw_moon(img);
    draw_village(img);
    draw_fence(img);
    draw_ground(img);
    img.blit(art("titleBench"), 0, 154);
    draw_log_wall(img);
    draw_window(img);
    draw_eaves(img);
    draw_porch(img);
    return img;
}
