// SPDX-License-Identifier: GPL-3.0-or-later
// The panel in the corner of the title: the ginger cat asleep on the bench beside an unlit
// lantern. When a menu opens the lantern lights up and the cat wakes and sits up (frames 0 to
// 4); when it closes the cat lies down again and the lantern goes out.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets/tool/art.h"

namespace {

constexpr int PANEL_W = 117;
constexpr int PANEL_H = 46;
// The top of the bench seat, in panel coordinates.
constexpr int SEAT = 30;

struct Pt {
    int x, y;
};

void stroke(Image& img, Pt a, Pt b, double r, uint8_t c) {
    img.stroke(a.x, a.y, b.x, b.y, r, c);
}

void strokes(Image& img, const std::vector<Pt>& pts, double r, uint8_t c) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) stroke(img, pts[i], pts[i + 1], r, c);
}

template <typename F> void layer(Image& target, F draw) {
    Image part(PANEL_W, PANEL_H);
    draw(part);
    part.outline(colour("grey0"));
    target.blit(part, 0, 0);
}

// The cat's pose in one frame.
struct CatPose {
    Pt head;
    bool eyesOpen;
    bool lookUp;
    // Lying body or sitting haunch, and a raised chest when it sits up.
    Pt body;
    int bodyRx, bodyRy;
    bool chest;
    Pt chestAt;
    int chestRy;
    std::vector<Pt> tail;
    std::vector<Pt> paws;
};

void draw_cat_head(Image& img, const CatPose& p) {
    uint8_t fur = colour("orange4"), furL = colour("orange5"), furD = colour("orange2");
    uint8_t pink = colour("red7");
    int x = p.head.x, y = p.head.y;
    // Ears.
    img.fill_polygon({x - 7, y - 1, x - 6, y - 10, x - 1, y - 5}, fur);
    img.fill_polygon({x + 8, y - 1, x + 7, y - 10, x + 2, y - 5}, fur);
    img.fill_polygon({x - 5, y - 3, x - 5, y - 7, x - 3, y - 5}, pink);
    img.fill_polygon({x + 6, y - 3, x + 6, y - 7, x + 4, y - 5}, pink);
    // Head, a white muzzle and the tabby stripes.
    img.fill_ellipse(x, y, 7, 6, fur);
    img.fill_ellipse(x + 2, y - 2, 4, 3, furL);
    img.fill_ellipse(x, y + 3, 3, 2, colour("grey8"));
    img.vline(x, y - 6, y - 4, furD);
    img.put(x - 2, y - 5, furD);
    img.put(x + 2, y - 5, furD);
    img.put(x, y + 1, pink);
    img.put(x + 1, y + 1, pink);
    uint8_t ink = colour("grey0");
    if (p.eyesOpen) {
        for (int ex : {x - 3, x + 3}) {
            img.fill_rect(ex - 1, y - 2, 3, 3, colour("green6"));
            img.put(ex, p.lookUp ? y - 2 : y - 1, ink);
            img.put(ex, p.lookUp ? y - 1 : y, ink);
        }
    } else {
        img.hline(x - 4, x - 2, y, ink);
        img.hline(x + 2, x + 4, y, ink);
    }
    // Whiskers.
    uint8_t wh = colour("grey6");
    img.hline(x - 10, x - 5, y + 3, wh);
    img.hline(x + 6, x + 11, y + 3, wh);
}

void draw_cat(Image& img, const CatPose& p) {
    uint8_t fur = colour("orange4"), furL = colour("orange5"), furD = colour("orange2");
    layer(img, [&](Image& i) { strokes(i, p.tail, 2.4, fur); });
    layer(img, [&](Image& i) {
        i.fill_ellipse(p.body.x, p.body.y, p.bodyRx, p.bodyRy, fur);
        i.fill_ellipse(p.body.x + 2, p.body.y - p.bodyRy / 2, p.bodyRx - 4, p.bodyRy / 2, furL);
        // Stripes across the back.
        for (int k = -2; k <= 2; ++k) {
            int sx = p.body.x + k * (p.bodyRx / 3);
            i.vline(sx, p.body.y - p.bodyRy + 1, p.body.y - p.bodyRy + 3, furD);
        }
    });
    if (p.chest)
        layer(img, [&](Image& i) {
            i.fill_ellipse(p.chestAt.x, p.chestAt.y, 7, p.chestRy, fur);
            i.fill_ellipse(p.chestAt.x, p.chestAt.y + 1, 3, p.chestRy - 3, colour("grey8"));
        });
    for (auto& paw : p.paws)
        layer(img, [&](Image& i) { i.fill_ellipse(paw.x, paw.y, 2, 1, colour("grey8")); });
    layer(img, [&](Image& i) { draw_cat_head(i, p); });
}

CatPose cat_pose(int frame) {
    switch (frame) {
    case 0: // Curled up asleep, the tail round the paws.
        return {{27, 24}, false, false, {44, 23}, 16,
                7,        false, {},    0,        {{59, 27}, {52, 29}, {36, 29}, {22, 29}},
                {}};
    case 1: // The head comes up, still sleepy.
        return {{27, 20}, false, false, {44, 23}, 16,
                7,        false, {},    0,        {{59, 27}, {52, 29}, {36, 29}, {24, 29}},
                {}};
    case 2: // Awake, lying like a sphinx.
        return {{28, 16},
                true,
                false,
                {45, 23},
                15,
                7,
                false,
                {},
                0,
                {{59, 26}, {66, 28}, {74, 28}},
                {{22, 28}, {28, 28}}};
    case 3: // Getting up on the front legs.
        return {{33, 10},
                true,
                false,
                {48, 23},
                13,
                7,
                true,
                {34, 19},
                9,
                {{59, 25}, {67, 26}, {73, 23}},
                {{31, 28}, {37, 28}}};
    default: // Sitting up straight, looking at the menu.
        return {{37, 7},
                true,
                true,
                {46, 21},
                10,
                9,
                true,
                {38, 18},
                10,
                {{54, 26}, {61, 22}, {63, 14}, {60, 8}},
                {{34, 28}, {41, 28}}};
    }
}

// The lantern at the end of the bench; glow 0 is out, 4 burns brightly.
void draw_lantern(Image& img, int glow) {
    int x = 92, y = 12;
    // The light falling round the lantern: a round glow that fades from a warm heart to the
    // night, in the eight steps of the lamp light, each step dithered into the next so that
    // no ring shows. It is squashed a little so that it stays inside the panel.
    if (glow >= 2) {
        const double strength[] = {0, 0, 0.75, 0.95, 1.15};
        const double rx = 10 + glow * 4, ry = rx * 0.78;
        const int cx = x + 4, cy = y + 9;
        for (int py = 0; py < PANEL_H; ++py)
            for (int px = 0; px < PANEL_W; ++px) {
                double dx = (px - cx) / rx, dy = (py - cy) / ry;
                double d = std::sqrt(dx * dx + dy * dy);
                if (d >= 1 || img.get(px, py)) continue;
                double level = 8 * strength[glow] * std::pow(1 - d, 1.2);
                int step = static_cast<int>(level);
                if (bayer4(px, py) < static_cast<int>((level - step) * 16)) ++step;
                if (step > 0)
                    img.put(px, py, colour("t_lamp" + std::to_string(std::min(step, 8) - 1)));
            }
    }
    Image lamp(PANEL_W, PANEL_H);
    uint8_t metal = colour("grey4"), metalL = colour("grey6"), metalD = colour("grey2");
    // The hoop, the cap, the glass and the base.
    lamp.ellipse(x + 4, y - 1, 2, 2, metal);
    lamp.fill_polygon({x - 1, y + 4, x + 4, y, x + 10, y + 4}, metal);
    lamp.hline(x + 1, x + 7, y + 3, metalL);
    uint8_t glass[] = {colour("grey2"), colour("grey3"), colour("t_glow3"), colour("t_glow2"),
                       colour("t_glow1")};
    lamp.fill_rect(x, y + 5, 9, 11, glass[glow]);
    if (glow >= 3) lamp.fill_rect(x + 1, y + 7, 7, 7, colour("t_glow1"));
    if (glow >= 4) lamp.fill_rect(x + 2, y + 8, 5, 5, colour("t_glow0"));
    // The flame.
    if (glow >= 1) {
        lamp.fill_ellipse(x + 4, y + 12, 1, 1 + glow / 2, colour("orange6"));
        lamp.put(x + 4, y + 11 - glow / 2, colour("yellow7"));
        if (glow >= 2) lamp.vline(x + 4, y + 11, y + 13, colour("yellow7"));
    }
    lamp.vline(x, y + 5, y + 15, metalD);
    lamp.vline(x + 8, y + 5, y + 15, metalD);
    lamp.vline(x + 4, y + 5, y + 8, metalD);
    lamp.fill_rect(x - 1, y + 16, 11, 2, metal);
    lamp.hline(x, x + 8, y + 16, metalL);
    lamp.outline(colour("grey0"));
    img.blit(lamp, 0, 0);
}

// Three little z's over the sleeping cat.
void draw_snore(Image& img) {
    uint8_t c = colour("grey6");
    auto z = [&](int x, int y, int s) {
        img.hline(x, x + s, y, c);
        img.line(x + s, y, x, y + s, c);
        img.hline(x, x + s, y + s, c);
    };
    z(16, 13, 2);
    z(10, 6, 3);
    z(3, 0, 4);
}

Image panel_frame(int frame) {
    Image img = art("titleBench");
    draw_lantern(img, frame);
    draw_cat(img, cat_pose(frame));
    if (frame == 0) draw_snore(img);
    return img;
}

} // namespace

// The bench under the cat; the backdrop carries it too, so the corner looks the same with or
// without the panel.
ART_ITEM(titleBench) {
    Image img(PANEL_W, PANEL_H);
    Image bench(PANEL_W, PANEL_H);
    uint8_t w2 = colour("wood2"), w3 = colour("wood3"), w5 = colour("wood5");
    for (int lx : {12, 94}) {
        bench.fill_rect(lx, SEAT + 4, 4, 11, w2);
        bench.vline(lx + 3, SEAT + 4, SEAT + 14, colour("wood1"));
    }
    bench.fill_rect(6, SEAT, 100, 4, w3);
    bench.hline(6, 105, SEAT, w5);
    bench.hline(6, 105, SEAT + 3, w2);
    bench.vline(40, SEAT + 1, SEAT + 2, colour("wood1"));
    bench.vline(77, SEAT + 1, SEAT + 2, colour("wood1"));
    bench.outline(colour("grey0"));
    // Its shadow on the grass.
    img.fill_ellipse(56, 45, 50, 1, colour("t_grass0"));
    img.blit(bench, 0, 0);
    return img;
}

ART_ITEM(panelFrames0) {
    return panel_frame(0);
}
ART_ITEM(panelFrames1) {
    return panel_frame(1);
}
ART_ITEM(panelFrames2) {
    return panel_frame(2);
}
ART_ITEM(panelFrames3) {
    return panel_frame(3);
}
ART_ITEM(panelFrames4) {
    return panel_frame(4);
}
