// SPDX-License-Identifier: GPL-3.0-or-later
// The host of the house, Grandad Domovoy, on his porch: a white-bearded old fellow in a red
// shirt and felt boots. Every frame is the same opaque box cut from the title backdrop with the
// figure drawn on it, because the game draws the frames over one another without clearing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/tool/art.h"

namespace {

constexpr int BOX_W = 96;
constexpr int BOX_H = 140;
// Where the game puts the centre of the box on the screen.
constexpr int CENTRE_X = 236;
constexpr int CENTRE_Y = 89;

enum class Eyes { Open, Half, Closed, Squeezed, Happy };
enum class Mouth { Smile, Open, Yawn, Covered };

struct Point {
    int x, y;
};

// One arm: the shoulder, the elbow and the hand; a pointing finger or an open palm.
struct Arm {
    Point elbow, hand;
    bool pointing = false;
    bool palm = false;
};

struct Pose {
    Arm left{{22, 80}, {22, 97}};
    Arm right{{74, 80}, {74, 97}};
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    bool browsUp = false;
    // How far the head rises as he stretches in a yawn.
    int lift = 0;
};

constexpr Point SHOULDER_L{29, 63};
constexpr Point SHOULDER_R{67, 63};

// A thick stroke: every pixel within radius r of the segment.
void capsule(Image& img, Point a, Point b, double r, uint8_t c) {
    img.stroke(a.x, a.y, b.x, b.y, r, c);
}

// Draws a part on its own layer with its dark outline, then lays it onto the figure.
template <typename F> void layer(Image& figure, F draw, int dy = 0) {
    Image part(BOX_W, BOX_H);
    draw(part);
    part.outline(colour("grey0"));
    figure.blit(part, 0, dy);
}

void draw_body(Image& img) {
    uint8_t boot = colour("grey2"), bootL = colour("grey3");
    // Felt boots.
    for (int cx : {38, 58}) {
        img.fill_rect(cx - 7, 118, 14, 16, boot);
        img.fill_ellipse(cx + (cx < 48 ? -2 : 2), 134, 9, 4, boot);
        img.vline(cx + 3, 119, 132, bootL);
        img.vline(cx + 4, 119, 131, bootL);
    }
    // Trousers, dark blue, tucked into the boots.
    img.fill_polygon({30, 100, 66, 100, 66, 121, 50, 121, 48, 112, 46, 121, 30, 121},
                     colour("blue2"));
    img.fill_rect(56, 102, 8, 18, colour("blue3"));
    img.fill_rect(31, 102, 4, 18, colour("blue1"));
    // The red shirt worn outside, down over the hips.
    uint8_t red = colour("red5"), redD = colour("red4"), redL = colour("red6");
    img.fill_polygon({32, 58, 64, 58, 70, 70, 72, 108, 24, 108, 26, 70}, red);
    img.fill_polygon({32, 58, 38, 58, 33, 108, 24, 108, 26, 70}, redD);
    img.fill_polygon({60, 58, 64, 58, 70, 70, 72, 108, 66, 108, 66, 72}, redL);
    img.hline(25, 71, 107, redD);
    // The embroidered hem.
    for (int x = 26; x < 71; x += 4) {
        img.put(x, 105, colour("yellow5"));
        img.put(x + 1, 104, colour("yellow5"));
        img.put(x + 2, 105, colour("yellow5"));
    }
    // The belt with its tassels.
    img.fill_rect(25, 93, 47, 4, colour("orange5"));
    img.hline(25, 71, 93, colour("orange7"));
    img.hline(25, 71, 96, colour("orange3"));
    img.vline(34, 97, 104, colour("orange5"));
    img.vline(36, 97, 103, colour("orange5"));
    img.fill_rect(33, 104, 2, 2, colour("orange6"));
    img.fill_rect(36, 103, 2, 2, colour("orange6"));
}

void draw_eye(Image& img, int x, int y, Eyes e) {
    uint8_t ink = colour("grey0"), white = colour("white"), lid = colour("skin4");
    switch (e) {
    case Eyes::Open:
        img.fill_rect(x - 1, y - 2, 3, 4, ink);
        img.put(x, y - 1, white);
        break;
    case Eyes::Happy:
        img.hline(x - 1, x + 1, y - 1, ink);
        img.put(x - 2, y, ink);
        img.put(x + 2, y, ink);
        img.put(x - 2, y + 1, ink);
        img.put(x + 2, y + 1, ink);
        break;
    case Eyes::Half:
        img.fill_rect(x - 1, y - 2, 3, 2, lid);
        img.hline(x - 2, x + 2, y - 1, ink);
        img.fill_rect(x - 1, y, 3, 2, ink);
        break;
    case Eyes::Closed:
        img.hline(x - 2, x + 2, y + 1, ink);
        img.put(x - 3, y, ink);
        img.put(x + 3, y, ink);
        break;
    case Eyes::Squeezed:
        img.line(x - 2, y - 2, x + 2, y, ink);
        img.line(x + 2, y, x - 2, y + 2, ink);
        break;
    }
}

void draw_head(Image& img, const Pose& p) {
    uint8_t hair = colour("grey7"), hairL = colour("grey8"), hairD = colour("grey5");
    uint8_t skin = colour("skin6"), skinL = colour("skin7"), skinD = colour("skin4");
    uint8_t cheek = colour("red7");
    // Tousled white hair round the sides and the back of the head.
    img.fill_ellipse(30, 30, 8, 11, hair);
    img.fill_ellipse(66, 30, 8, 11, hair);
    img.fill_ellipse(23, 24, 4, 4, hair);
    img.fill_ellipse(22, 33, 4, 4, hair);
    img.fill_ellipse(73, 24, 4, 4, hair);
    img.fill_ellipse(74, 33, 4, 4, hair);
    img.fill_ellipse(26, 40, 4, 3, hair);
    img.fill_ellipse(70, 40, 4, 3, hair);
    img.fill_ellipse(27, 33, 3, 5, hairD);
    img.fill_ellipse(69, 33, 3, 5, hairD);
    // Ears.
    img.fill_ellipse(31, 37, 3, 4, skinD);
    img.fill_ellipse(65, 37, 3, 4, skinD);
    // The face and the bald crown, lit from the window on the right.
    img.fill_ellipse(48, 31, 17, 20, skin);
    img.fill_ellipse(53, 20, 9, 8, skinL);
    img.fill_ellipse(56, 17, 3, 2, colour("white"));
    img.fill_ellipse(36, 34, 4, 9, colour("skin5"));
    // A wisp of hair on the crown.
    img.line(46, 11, 43, 6, hair);
    img.line(47, 11, 48, 5, hair);
    img.line(48, 12, 52, 7, hair);
    // Bushy brows.
    int by = p.browsUp ? 27 : 29;
    img.fill_ellipse(40, by, 6, 2, hairL);
    img.fill_ellipse(56, by, 6, 2, hairL);
    img.hline(35, 45, by + 2, hairD);
    img.hline(51, 61, by + 2, hairD);
    // Eyes and rosy cheeks.
    draw_eye(img, 41, 35, p.eyes);
    draw_eye(img, 55, 35, p.eyes);
    img.fill_ellipse(35, 42, 3, 2, cheek);
    img.fill_ellipse(61, 42, 3, 2, cheek);
    // The big beard down over the chest.
    img.fill_ellipse(48, 62, 21, 22, hair);
    img.fill_polygon({28, 44, 68, 44, 66, 70, 48, 92, 30, 70}, hair);
    img.fill_ellipse(44, 70, 8, 14, hairD);
    img.fill_ellipse(43, 68, 7, 14, hair);
    img.fill_ellipse(56, 60, 8, 12, hairL);
    img.line(40, 74, 44, 86, hairD);
    img.line(52, 76, 50, 88, hairD);
    img.line(58, 66, 60, 78, hairD);
    img.line(34, 60, 36, 72, hairD);
    // The mouth under the moustache.
    uint8_t mouth = colour("red1"), tongue = colour("red6");
    switch (p.mouth) {
    case Mouth::Smile:
        img.hline(45, 51, 52, mouth);
        img.put(44, 51, mouth);
        img.put(52, 51, mouth);
        break;
    case Mouth::Open:
        img.fill_ellipse(48, 52, 4, 3, mouth);
        img.fill_rect(46, 53, 5, 2, tongue);
        break;
    case Mouth::Yawn:
        img.fill_ellipse(48, 54, 4, 6, mouth);
        img.fill_ellipse(48, 57, 3, 2, tongue);
        break;
    case Mouth::Covered:
        break;
    }
    // The moustache over the mouth and the big round nose.
    img.fill_ellipse(42, 47, 7, 3, hairL);
    img.fill_ellipse(54, 47, 7, 3, hairL);
    img.line(36, 48, 34, 51, hair);
    img.line(60, 48, 62, 51, hair);
    img.hline(41, 55, 49, hairD);
    img.fill_ellipse(48, 42, 4, 4, colour("skin5"));
    img.fill_ellipse(48, 42, 3, 3, colour("red6"));
    img.put(49, 40, colour("white"));
}

Point along(Point from, double ux, double uy, double d) {
    return {static_cast<int>(std::lround(from.x + ux * d)),
            static_cast<int>(std::lround(from.y + uy * d))};
}

void draw_sleeve(Image& img, Point shoulder, const Arm& a, bool leftSide) {
    uint8_t red = colour("red5"), redL = colour("red6"), redD = colour("red4");
    capsule(img, shoulder, a.elbow, 5.0, red);
    capsule(img, a.elbow, a.hand, 4.5, red);
    int off = leftSide ? -1 : 1;
    capsule(img, {shoulder.x + off, shoulder.y - 1}, {a.elbow.x + off, a.elbow.y - 1}, 2.0,
            leftSide ? redD : redL);
    capsule(img, {a.elbow.x + off, a.elbow.y - 1}, {a.hand.x + off, a.hand.y - 1}, 1.5,
            leftSide ? redD : redL);
    // The embroidered cuff across the end of the sleeve.
    double dx = a.hand.x - a.elbow.x, dy = a.hand.y - a.elbow.y;
    double len = std::sqrt(dx * dx + dy * dy);
    double ux = dx / len, uy = dy / len;
    for (double t = -4.5; t <= 4.5; t += 0.5)
        for (double d = -2.0; d <= 0.0; d += 0.5) {
            Point q{static_cast<int>(std::lround(a.hand.x + ux * d - uy * t)),
                    static_cast<int>(std::lround(a.hand.y + uy * d + ux * t))};
            if (img.get(q.x, q.y)) img.put(q.x, q.y, colour("yellow5"));
        }
}

void draw_hand(Image& img, const Arm& a) {
    double dx = a.hand.x - a.elbow.x, dy = a.hand.y - a.elbow.y;
    double len = std::sqrt(dx * dx + dy * dy);
    double ux = dx / len, uy = dy / len;
    uint8_t skin = colour("skin6"), skinD = colour("skin4");
    Point palm = along(a.hand, ux, uy, 4);
    img.fill_ellipse(palm.x, palm.y, 4, 4, skin);
    if (a.pointing) {
        capsule(img, palm, along(palm, ux, uy, 9), 1.4, skin);
        // The thumb on top.
        capsule(img, palm, along(palm, ux - uy * 0.9, uy + ux * 0.9, 5), 1.2, skin);
    } else if (a.palm) {
        // Spread fingers of a waving hand.
        for (int i = -2; i <= 2; ++i) {
            double ang = std::atan2(uy, ux) + i * 0.42;
            capsule(img, palm, along(palm, std::cos(ang), std::sin(ang), i == 0 ? 9 : 8), 1.2,
                    skin);
        }
    } else {
        img.put(palm.x - 1, palm.y + 1, skinD);
        img.put(palm.x, palm.y + 2, skinD);
    }
}

Image host_frame(const Pose& p) {
    Image backdrop = art("titleScene");
    Image box(BOX_W, BOX_H);
    int left = CENTRE_X - BOX_W / 2, top = CENTRE_Y - BOX_H / 2;
    for (int y = 0; y < BOX_H; ++y)
        for (int x = 0; x < BOX_W; ++x) box.put(x, y, backdrop.get(left + x, top + y));
    Image figure(BOX_W, BOX_H);
    layer(figure, draw_body);
    layer(
        figure, [&](Image& i) { draw_head(i, p); }, -p.lift);
    layer(figure, [&](Image& i) { draw_sleeve(i, SHOULDER_L, p.left, true); });
    layer(figure, [&](Image& i) { draw_hand(i, p.left); });
    layer(figure, [&](Image& i) { draw_sleeve(i, SHOULDER_R, p.right, false); });
    layer(figure, [&](Image& i) { draw_hand(i, p.right); });
    box.blit(figure, 0, 0);
    return box;
}

// The gesture: the left hand rises and points at the menu.
Pose gesture_pose(int step) {
    Pose p;
    switch (step) {
    case 1:
        p.left = {{18, 78}, {12, 92}};
        p.eyes = Eyes::Open;
        break;
    case 2:
        p.left = {{15, 74}, {8, 80}};
        p.mouth = Mouth::Open;
        break;
    case 3:
        p.left = {{13, 68}, {9, 57}, false, true};
        p.mouth = Mouth::Open;
        p.browsUp = true;
        break;
    case 4:
        p.left = {{15, 54}, {11, 40}, false, true};
        p.mouth = Mouth::Open;
        p.eyes = Eyes::Happy;
        p.browsUp = true;
        break;
    default:
        break;
    }
    return p;
}

// The idle: he blinks, yawns and covers the yawn with his hand.
Pose idle_pose(int step) {
    Pose p;
    switch (step) {
    case 1:
        p.eyes = Eyes::Half;
        break;
    case 2:
        p.eyes = Eyes::Closed;
        p.mouth = Mouth::Open;
        p.right = {{76, 78}, {70, 70}};
        break;
    case 3:
        p.eyes = Eyes::Squeezed;
        p.mouth = Mouth::Yawn;
        p.browsUp = true;
        p.right = {{76, 74}, {62, 62}};
        p.lift = 1;
        break;
    case 4:
        p.eyes = Eyes::Squeezed;
        p.mouth = Mouth::Yawn;
        p.browsUp = true;
        p.right = {{74, 70}, {56, 55}};
        p.lift = 2;
        break;
    case 5:
        p.eyes = Eyes::Closed;
        p.mouth = Mouth::Covered;
        p.browsUp = true;
        p.right = {{73, 68}, {54, 52}};
        p.lift = 2;
        break;
    default:
        break;
    }
    return p;
}

} // namespace

// The backdrop of the title, the menus and the results: the scene with the host at rest, so
// he stands there on every screen, also before his first gesture. His frames are cut from
// the scene without him and replace his box whole.
ART_ITEM(titleBackdrop) {
    Image img = art("titleScene");
    Image host = art("gestureFrames0");
    img.blit(host, CENTRE_X - host.w / 2, CENTRE_Y - host.h / 2);
    return img;
}

ART_ITEM(gestureFrames0) {
    return host_frame(gesture_pose(0));
}
ART_ITEM(gestureFrames1) {
    return host_frame(gesture_pose(1));
}
ART_ITEM(gestureFrames2) {
    return host_frame(gesture_pose(2));
}
ART_ITEM(gestureFrames3) {
    return host_frame(gesture_pose(3));
}
ART_ITEM(gestureFrames4) {
    return host_frame(gesture_pose(4));
}
ART_ITEM(idleFrames1) {
    return host_frame(idle_pose(1));
}
ART_ITEM(idleFrames2) {
    return host_frame(idle_pose(2));
}
ART_ITEM(idleFrames3) {
    return host_frame(idle_pose(3));
}
ART_ITEM(idleFrames4) {
    return host_frame(idle_pose(4));
}
ART_ITEM(idleFrames5) {
    return host_frame(idle_pose(5));
}
