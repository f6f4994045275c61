// SPDX-License-Identifier: GPL-3.0-or-later
// The catcher: a big clumsy grey wolf in a cap and a patched red coat, with a sack on his back
// for the guests he snatches. All his frames face left and share one centre: the game mirrors
// them when he walks to the right.
#include <cmath>
#include <vector>

#include "assets/game/kit.h"

using namespace game_art;

namespace {

// Frames are drawn on an 80 x 64 canvas round the centre (kC, 32), then trimmed to an even width
// round that centre. The feet stand on row 62; the mouth is at (kC - 9, 19).
constexpr int CANVAS_W = 80, kH = 64, kC = 40;
constexpr int GROUND = 62;

enum class Eyes { Grumpy, Wide, Glad, Angry, Shut };
enum class Mouth { Grumpy, Grin, Open, Teeth, Laugh, Roar };
enum class Sack { Back, Front, Shoulder, None };

struct Limb {
    Pt mid, end; // the elbow (or knee) and the hand (or foot), canvas coordinates
};

struct Pose {
    int bodyX = 0, bodyY = 0; // the trunk (and everything on it) moves by this
    int headX = 0, headY = 0; // and the head by this much more
    Limb frontArm{{kC - 4, 38}, {kC - 5, 45}};
    Limb backArm{{kC + 5, 37}, {kC + 6, 44}};
    Limb frontLeg{{kC - 3, 54}, {kC - 4, GROUND}};
    Limb backLeg{{kC + 4, 54}, {kC + 4, GROUND}};
    bool frontFist = false, backFist = false;
    Eyes eyes = Eyes::Grumpy;
    Mouth mouth = Mouth::Grumpy;
    bool frontFace = false; // the head turned to the viewer
    Sack sack = Sack::Back;
    int wriggle = 0;    // which way the sack bulges: -1, 0, 1
    bool flush = false; // red in the face with temper
    bool tears = false; // tears of laughter
    int sackX = 0, sackY = 0;
};

uint8_t C(const char* name) {
    return colour(name);
}

// The boot on the end of a leg, toes to the left.
void boot(Image& l, Pt at) {
    l.fill_ellipse(at.x - 2, at.y - 1, 5, 2, C("grey2"));
    l.fill_rect(at.x - 2, at.y - 4, 4, 3, C("grey2"));
    l.hline(at.x - 6, at.x + 1, at.y - 2, C("grey4"));
    l.hline(at.x - 7, at.x + 2, at.y + 1, C("grey1"));
}

void leg(Image& img, Pt hip, const Limb& g, bool back) {
    layer(
        img,
        [&](Image& l) {
            uint8_t t = back ? C("g_trou0") : C("g_trou1");
            capsule(l, hip, g.mid, 3.0, t);
            capsule(l, g.mid, {g.end.x, g.end.y - 3}, 2.6, t);
            if (!back) capsule(l, {hip.x - 1, hip.y}, {g.mid.x - 1, g.mid.y}, 1.0, C("g_trou2"));
            boot(l, g.end);
        },
        C("grey0"));
}

// A paw: a round grey hand, clenched or open, on the end of a sleeve.
void arm(Image& img, Pt shoulder, const Limb& a, bool fist, bool back) {
    layer(
        img,
        [&](Image& l) {
            uint8_t s = back ? C("red3") : C("red4");
            capsule(l, shoulder, a.mid, 2.8, s);
            capsule(l, a.mid, a.end, 2.5, s);
            if (!back)
                capsule(l, {shoulder.x, shoulder.y - 1}, {a.mid.x, a.mid.y - 1}, 1.0, C("red5"));
            // The cuff.
            double dx = a.end.x - a.mid.x, dy = a.end.y - a.mid.y, n = std::hypot(dx, dy);
            Pt cuff{a.end.x - static_cast<int>(std::lround(dx / n)),
                    a.end.y - static_cast<int>(std::lround(dy / n))};
            l.fill_ellipse(cuff.x, cuff.y, 2, 2, C("red2"));
            Pt h{a.end.x + static_cast<int>(std::lround(dx / n * 2)),
                 a.end.y + static_cast<int>(std::lround(dy / n * 2))};
            l.fill_ellipse(h.x, h.y, fist ? 2 : 3, fist ? 2 : 2,
                           back ? C("g_wolf2") : C("g_wolf3"));
            if (!fist) {
                // Fingers spread out past the palm.
                Pt f{h.x + static_cast<int>(std::lround(dx / n * 3)),
                     h.y + static_cast<int>(std::lround(dy / n * 3))};
                capsule(l, h, f, 1.0, back ? C("g_wolf2") : C("g_wolf3"));
            } else {
                l.put(h.x - 1, h.y, back ? C("g_wolf1") : C("g_wolf2"));
            }
        },
        C("grey0"));
}

// The burlap sack, tied at the neck, centred on (x, y).
void sack(Image& img, int x, int y, int rx, int ry, int wriggle) {
    layer(
        img,
        [&](Image& l) {
            l.fill_ellipse(x, y, rx, ry, C("g_sack2"));
            if (wriggle) l.fill_ellipse(x + wriggle * (rx - 2), y - ry / 3, 4, 4, C("g_sack2"));
            l.fill_ellipse(x - 1, y - 1, rx - 3, ry - 3, C("g_sack3"));
            l.fill_ellipse(x + rx / 3, y + ry / 3, rx / 2, ry / 2, C("g_sack1"));
            if (wriggle) l.fill_ellipse(x + wriggle * (rx - 2), y - ry / 3 - 1, 2, 2, C("g_sack3"));
            // The tied neck and a patch.
            l.fill_polygon(
                {x - 3, y - ry + 1, x - 1, y - ry - 4, x + 2, y - ry - 4, x + 3, y - ry + 1},
                C("g_sack2"));
            l.hline(x - 3, x + 3, y - ry + 1, C("g_sack0"));
            l.hline(x - 2, x + 2, y - ry + 2, C("wood5"));
            l.frame_rect(x - 1, y + 1, 4, 4, C("g_sack0"));
        },
        C("grey0"));
    if (wriggle) {
        // The guest's spines poking through the cloth where it bulges.
        int sx = x + wriggle * (rx + 1), sy = y - ry / 3 - 3;
        for (int k = -1; k <= 1; ++k) {
            img.line(sx + k * 2, sy + 2, sx + k * 2 + wriggle, sy - 1 - (k == 0), C("g_spine1"));
            img.put(sx + k * 2 + wriggle, sy - 2 - (k == 0), C("grey0"));
        }
    }
}

// The head in profile, facing left; (hx, hy) is the middle of the skull.
void head_profile(Image& img, int hx, int hy, const Pose& p) {
    uint8_t ink = C("grey0");
    uint8_t f2 = C("g_wolf2"), f3 = C("g_wolf3"), f4 = C("g_wolf4"), f5 = C("g_wolf5");
    layer(
        img,
        [&](Image& l) {
            // The ear standing up behind the cap.
            l.fill_polygon({hx + 2, hy - 5, hx + 6, hy - 14, hx + 9, hy - 4}, f2);
            l.fill_polygon({hx + 4, hy - 5, hx + 6, hy - 11, hx + 7, hy - 5}, C("red6"));
        },
        ink);
    layer(
        img,
        [&](Image& l) {
            l.fill_ellipse(hx, hy, 8, 7, f3);
            // The cheek ruff at the back.
            l.fill_polygon({hx + 5, hy + 1, hx + 11, hy + 5, hx + 6, hy + 7}, f3);
            // The long snout, with the light muzzle below.
            bool open = p.mouth == Mouth::Open || p.mouth == Mouth::Laugh;
            l.fill_polygon(
                {hx - 4, hy - 4, hx - 17, hy, hx - 17, hy + 4, hx - 6, hy + 6, hx + 2, hy + 6}, f3);
            l.fill_polygon({hx - 16, hy + 4, hx - 4, hy + 4, hx + 1, hy + 7, hx - 3,
                            hy + (open ? 12 : 9), hx - 13, hy + (open ? 9 : 6)},
                           f5);
            l.fill_ellipse(hx + 1, hy + 3, 4, 3, f4);
            l.fill_ellipse(hx - 2, hy - 3, 4, 2, f4);
            if (open) {
                l.fill_polygon({hx - 16, hy + 4, hx - 3, hy + 5, hx - 4, hy + 10, hx - 13, hy + 8},
                               C("g_mouth"));
                l.fill_ellipse(hx - 8, hy + 8, 3, 1, C("red6"));
                l.hline(hx - 15, hx - 10, hy + 4, C("white"));
            }
        },
        ink);
    // The nose on the tip.
    img.fill_ellipse(hx - 17, hy + 1, 2, 2, ink);
    img.put(hx - 17, hy, C("grey4"));
    // The mouth line.
    switch (p.mouth) {
    case Mouth::Grumpy:
        img.line(hx - 15, hy + 4, hx - 6, hy + 5, ink);
        img.put(hx - 5, hy + 6, ink);
        break;
    case Mouth::Grin:
        img.line(hx - 15, hy + 4, hx - 5, hy + 4, ink);
        img.line(hx - 5, hy + 4, hx - 3, hy + 2, ink);
        img.put(hx - 12, hy + 5, C("white"));
        img.put(hx - 9, hy + 5, C("white"));
        break;
    case Mouth::Roar:
        // Wide open inside the snout: fangs above, the tongue below.
        img.fill_polygon({hx - 16, hy + 3, hx - 3, hy + 3, hx - 4, hy + 8, hx - 12, hy + 7},
                         C("g_mouth"));
        img.hline(hx - 15, hx - 4, hy + 3, ink);
        img.put(hx - 14, hy + 4, C("white"));
        img.put(hx - 10, hy + 4, C("white"));
        img.put(hx - 7, hy + 4, C("white"));
        img.fill_rect(hx - 11, hy + 6, 4, 1, C("red6"));
        break;
    case Mouth::Teeth:
        img.hline(hx - 15, hx - 5, hy + 4, ink);
        img.hline(hx - 14, hx - 6, hy + 5, C("white"));
        img.hline(hx - 14, hx - 5, hy + 6, ink);
        for (int x = hx - 12; x < hx - 5; x += 3) img.put(x, hy + 5, ink);
        break;
    default:
        break;
    }
    // The eye under a heavy brow.
    int ex = hx - 4, ey = hy - 2;
    switch (p.eyes) {
    case Eyes::Grumpy:
        img.fill_rect(ex - 1, ey - 1, 3, 3, C("white"));
        img.fill_rect(ex - 1, ey, 2, 2, ink);
        img.line(ex - 3, ey - 2, ex + 2, ey - 3, ink);
        break;
    case Eyes::Wide:
        img.fill_rect(ex - 1, ey - 2, 4, 4, C("white"));
        img.fill_rect(ex - 1, ey - 1, 2, 2, ink);
        img.line(ex - 2, ey - 4, ex + 2, ey - 5, ink);
        break;
    case Eyes::Glad:
        img.put(ex - 2, ey, ink);
        img.hline(ex - 1, ex + 1, ey - 1, ink);
        img.put(ex + 2, ey, ink);
        break;
    case Eyes::Angry:
        img.fill_rect(ex - 1, ey - 1, 3, 3, C("white"));
        img.fill_rect(ex - 1, ey, 2, 2, ink);
        img.line(ex - 3, ey - 3, ex + 2, ey - 1, ink);
        img.line(ex - 3, ey - 2, ex + 2, ey, ink);
        break;
    case Eyes::Shut:
        img.line(ex - 2, ey - 1, ex + 1, ey + 1, ink);
        img.line(ex - 2, ey + 1, ex + 1, ey - 1, ink);
        break;
    }
    // The flat cap, its peak over the brow.
    layer(
        img,
        [&](Image& l) {
            l.fill_ellipse(hx + 1, hy - 6, 8, 3, C("blue3"));
            l.fill_rect(hx - 7, hy - 6, 16, 2, C("blue3"));
            l.fill_ellipse(hx, hy - 7, 6, 2, C("blue4"));
            l.fill_polygon({hx - 6, hy - 5, hx - 12, hy - 3, hx - 5, hy - 3}, C("blue2"));
            l.put(hx + 1, hy - 9, C("blue5"));
        },
        ink);
}

// The head turned to the viewer, laughing; (hx, hy) is the middle of the skull.
void head_front(Image& img, int hx, int hy, const Pose& p) {
    uint8_t ink = C("grey0");
    uint8_t f2 = C("g_wolf2"), f3 = C("g_wolf3"), f4 = C("g_wolf4"), f5 = C("g_wolf5");
    layer(
        img,
        [&](Image& l) {
            for (int s : {-1, 1}) {
                l.fill_polygon({hx + s * 3, hy - 6, hx + s * 8, hy - 14, hx + s * 10, hy - 4}, f2);
                l.fill_polygon({hx + s * 5, hy - 6, hx + s * 8, hy - 11, hx + s * 9, hy - 5},
                               C("red6"));
            }
        },
        ink);
    layer(
        img,
        [&](Image& l) {
            l.fill_ellipse(hx, hy - 1, 9, 7, f3);
            for (int s : {-1, 1})
                l.fill_polygon({hx + s * 6, hy - 1, hx + s * 12, hy + 4, hx + s * 5, hy + 6}, f3);
            l.fill_ellipse(hx - 3, hy - 4, 3, 2, f4);
            l.fill_ellipse(hx, hy + 4, 5, 4, f5);
            bool open = p.mouth == Mouth::Laugh || p.mouth == Mouth::Open;
            if (open) {
                l.fill_ellipse(hx, hy + 6, 4, 2, C("g_mouth"));
                l.hline(hx - 2, hx + 2, hy + 8, C("red6"));
                l.hline(hx - 3, hx + 3, hy + 4, C("white"));
            }
        },
        ink);
    if (p.mouth == Mouth::Grin) {
        img.line(hx - 5, hy + 4, hx - 2, hy + 6, ink);
        img.hline(hx - 2, hx + 2, hy + 6, ink);
        img.line(hx + 2, hy + 6, hx + 5, hy + 4, ink);
    }
    // The nose on top of the muzzle.
    img.fill_rect(hx - 2, hy + 1, 5, 2, ink);
    img.hline(hx - 1, hx + 1, hy + 3, ink);
    img.put(hx - 1, hy + 1, C("grey4"));
    // The eyes, squeezed with laughter or wide open, and the brows.
    for (int s : {-1, 1}) {
        int ex = hx + s * 5, ey = hy - 2;
        if (p.eyes == Eyes::Shut || p.eyes == Eyes::Glad) {
            img.put(ex - 2, ey + 1, ink);
            img.hline(ex - 1, ex + 1, ey, ink);
            img.put(ex + 2, ey + 1, ink);
        } else {
            img.fill_rect(ex - 1, ey - 1, 3, 3, C("white"));
            img.fill_rect(ex - (s < 0 ? 0 : 1), ey, 2, 2, ink);
        }
    }
    if (p.tears)
        for (int sgn : {-1, 1}) {
            img.put(hx + sgn * 8, hy - 1, C("white"));
            img.put(hx + sgn * 8, hy, C("light_blue"));
            img.put(hx + sgn * 9, hy + 1, C("light_blue"));
            img.put(hx + sgn * 9, hy + 2, C("light_blue"));
        }
    layer(
        img,
        [&](Image& l) {
            l.fill_ellipse(hx, hy - 8, 9, 2, C("blue3"));
            l.fill_ellipse(hx, hy - 9, 6, 2, C("blue4"));
            l.hline(hx - 7, hx + 7, hy - 6, C("blue2"));
            l.put(hx - 1, hy - 10, C("blue5"));
        },
        ink);
}

Image wolf(const Pose& p) {
    Image img(CANVAS_W, kH);
    uint8_t ink = C("grey0");
    int bx = kC + p.bodyX, by = p.bodyY;
    Pt shoulderF{bx - 4, 27 + by}, shoulderB{bx + 5, 27 + by};
    Pt hipF{kC - 3 + p.bodyX / 2, 47 + by}, hipB{kC + 4 + p.bodyX / 2, 47 + by};
    // Behind the body: the far leg and arm, and the bushy tail.
    leg(img, hipB, p.backLeg, true);
    arm(img, shoulderB, p.backArm, p.backFist, true);
    layer(
        img,
        [&](Image& l) {
            l.fill_polygon({bx + 7, 41 + by, bx + 17, 46 + by, bx + 20, 53 + by, bx + 13, 52 + by,
                            bx + 6, 47 + by},
                           C("g_wolf3"));
            l.fill_polygon({bx + 15, 48 + by, bx + 20, 53 + by, bx + 14, 52 + by}, C("g_wolf5"));
        },
        ink);
    if (p.sack == Sack::Back) sack(img, bx + 13 + p.sackX, 33 + by + p.sackY, 7, 9, p.wriggle);
    // The coat, round in the belly.
    layer(
        img,
        [&](Image& l) {
            l.fill_ellipse(bx, 37 + by, 11, 12, C("red4"));
            l.fill_ellipse(bx - 2, 36 + by, 7, 10, C("red5"));
            l.fill_ellipse(bx - 4, 33 + by, 3, 4, C("red6"));
            l.fill_rect(bx - 10, 45 + by, 21, 4, C("red3"));
            l.fill_ellipse(bx, 26 + by, 7, 3, C("red4"));
            // Buttons and a patch.
            for (int k = 0; k < 3; ++k)
                l.fill_rect(bx - 8 + k / 2, 31 + by + k * 5, 2, 2, C("yellow5"));
            l.fill_rect(bx + 3, 39 + by, 5, 4, C("orange3"));
            l.frame_rect(bx + 3, 39 + by, 5, 4, C("orange1"));
            // The grey fur of the chest at the collar.
            l.fill_polygon({bx - 6, 24 + by, bx + 1, 24 + by, bx - 3, 31 + by}, C("g_wolf5"));
        },
        ink);
    // The neck between the collar and the head.
    layer(
        img, [&](Image& l) { l.fill_ellipse(bx + 1 + p.headX / 2, 22 + by, 5, 3, C("g_wolf3")); },
        ink);
    // The rope of the sack across the chest.
    if (p.sack == Sack::Back) img.line(bx - 5, 26 + by, bx + 9, 42 + by, C("wood5"));
    leg(img, hipF, p.frontLeg, false);
    if (p.frontFace)
        head_front(img, bx - 3 + p.headX, 14 + by + p.headY, p);
    else
        head_profile(img, bx + 1 + p.headX, 14 + by + p.headY, p);
    if (p.flush) {
        // Red in the face: the fur of the head turns pink, down to the collar.
        for (int y = 0; y < 22 + by + p.headY; ++y)
            for (int x = 0; x < img.w; ++x) {
                uint8_t c = img.get(x, y);
                if (c == C("g_wolf3")) img.put(x, y, C("g_flush"));
                if (c == C("g_wolf4")) img.put(x, y, C("g_flushL"));
            }
    }
    if (p.sack == Sack::Front) sack(img, bx - 11 + p.sackX, 37 + by + p.sackY, 8, 8, p.wriggle);
    if (p.sack == Sack::Shoulder) sack(img, bx + 8 + p.sackX, 15 + by + p.sackY, 8, 8, p.wriggle);
    arm(img, shoulderF, p.frontArm, p.frontFist, false);
    return img;
}

Image finish(const Image& canvas) {
    return trim_width(canvas);
}

// The walk: 0 is the upright step between two strides, 1 and 3 the strides.
Pose walk(int phase) {
    Pose p;
    if (phase == 0) {
        p.frontLeg = {{kC - 4, 54}, {kC - 3, GROUND}};
        p.backLeg = {{kC + 2, 53}, {kC + 5, GROUND - 2}};
        p.frontArm = {{kC - 5, 37}, {kC - 6, 44}};
        p.backArm = {{kC + 5, 37}, {kC + 5, 44}};
    } else {
        bool a = phase == 1;
        p.bodyY = 1;
        Limb fwd{{kC - 9, 53}, {kC - 13, GROUND}};
        Limb bwd{{kC + 6, 54}, {kC + 11, GROUND - 1}};
        p.frontLeg = a ? fwd : bwd;
        p.backLeg = a ? bwd : fwd;
        p.backLeg.mid.x += 2;
        p.backLeg.end.x += 2;
        Limb armFwd{{kC - 8, 36}, {kC - 13, 41}};
        Limb armBwd{{kC + 1, 38}, {kC + 5, 44}};
        p.frontArm = a ? armBwd : armFwd;
        p.backArm = a ? armFwd : armBwd;
        p.backArm.mid.x += 6;
        p.backArm.end.x += 6;
    }
    return p;
}

Pose capture(int k) {
    Pose p = walk(0);
    switch (k) {
    case 1: // leaning in, both paws out
        p.bodyX = -2;
        p.headX = -1;
        p.mouth = Mouth::Grin;
        p.eyes = Eyes::Wide;
        p.frontLeg = {{kC - 8, 54}, {kC - 11, GROUND}};
        p.backLeg = {{kC + 6, 54}, {kC + 9, GROUND}};
        p.frontArm = {{kC - 14, 31}, {kC - 21, 33}};
        p.backArm = {{kC - 6, 29}, {kC - 16, 30}};
        break;
    case 2: // reaching right up to the guest
        p.bodyX = -3;
        p.headX = -2;
        p.headY = 1;
        p.mouth = Mouth::Open;
        p.eyes = Eyes::Wide;
        p.frontLeg = {{kC - 10, 54}, {kC - 13, GROUND}};
        p.backLeg = {{kC + 7, 54}, {kC + 11, GROUND}};
        p.frontArm = {{kC - 16, 34}, {kC - 25, 37}};
        p.backArm = {{kC - 10, 31}, {kC - 21, 32}};
        break;
    case 3: // got it: up it goes, one paw at the collar, one under it
        p.bodyX = 2;
        p.headX = 1;
        p.headY = -1;
        p.mouth = Mouth::Grin;
        p.eyes = Eyes::Glad;
        p.frontLeg = {{kC - 6, 54}, {kC - 8, GROUND}};
        p.backLeg = {{kC + 6, 54}, {kC + 9, GROUND}};
        p.frontArm = {{kC - 6, 35}, {kC - 11, 44}};
        p.backArm = {{kC - 4, 22}, {kC - 10, 22}};
        p.backFist = true;
        p.frontFist = true;
        break;
    case 6: // the guest in the sack, held up in front
        p.sack = Sack::Front;
        p.wriggle = -1;
        p.mouth = Mouth::Grin;
        p.eyes = Eyes::Glad;
        p.frontArm = {{kC - 7, 38}, {kC - 12, 42}};
        p.backArm = {{kC - 2, 33}, {kC - 8, 32}};
        p.frontFist = p.backFist = true;
        break;
    case 7: // it wriggles; the wolf laughs
        p.sack = Sack::Front;
        p.wriggle = 1;
        p.sackY = -2;
        p.bodyX = 1;
        p.headX = 1;
        p.mouth = Mouth::Laugh;
        p.eyes = Eyes::Shut;
        p.frontArm = {{kC - 7, 36}, {kC - 12, 39}};
        p.backArm = {{kC - 2, 31}, {kC - 8, 29}};
        p.frontFist = p.backFist = true;
        break;
    case 8: // up over the shoulder with it
        p.sack = Sack::Shoulder;
        p.wriggle = -1;
        p.mouth = Mouth::Grin;
        p.eyes = Eyes::Glad;
        p.frontArm = {{kC - 4, 26}, {kC + 2, 19}};
        p.frontFist = true;
        break;
    default:
        break;
    }
    return p;
}

// The gag after a capture; frames 1 and 2 also serve as his fit of temper when a guest gets in.
Pose extra(int k) {
    Pose p = walk(0);
    switch (k) {
    case 1: // paws up beside the head
        p.headX = 2;
        p.mouth = Mouth::Open;
        p.eyes = Eyes::Wide;
        p.frontArm = {{kC - 13, 31}, {kC - 19, 23}};
        p.backArm = {{kC + 11, 30}, {kC + 14, 21}};
        p.frontFist = p.backFist = true;
        break;
    case 2: // fists high in the air
        p.headX = 2;
        p.headY = -1;
        p.mouth = Mouth::Open;
        p.eyes = Eyes::Wide;
        p.frontArm = {{kC - 16, 24}, {kC - 20, 12}};
        p.backArm = {{kC + 13, 22}, {kC + 16, 10}};
        p.frontFist = p.backFist = true;
        break;
    case 3: // a jump for joy
        p.bodyY = -3;
        p.mouth = Mouth::Laugh;
        p.eyes = Eyes::Glad;
        p.frontArm = {{kC - 11, 19}, {kC - 14, 8}};
        p.backArm = {{kC + 10, 18}, {kC + 13, 7}};
        p.frontLeg = {{kC - 8, 50}, {kC - 7, GROUND - 4}};
        p.backLeg = {{kC + 8, 50}, {kC + 9, GROUND - 5}};
        p.frontFist = p.backFist = true;
        break;
    case 4: // a kick of the heel
        p.mouth = Mouth::Laugh;
        p.eyes = Eyes::Glad;
        p.headX = -1;
        p.frontArm = {{kC - 12, 30}, {kC - 17, 24}};
        p.backArm = {{kC + 11, 29}, {kC + 16, 23}};
        p.frontLeg = {{kC - 9, 52}, {kC - 15, 55}};
        p.backLeg = {{kC + 4, 54}, {kC + 3, GROUND}};
        break;
    case 5: // facing the viewer, holding his belly with laughter
        p.frontFace = true;
        p.mouth = Mouth::Grin;
        p.eyes = Eyes::Shut;
        p.frontArm = {{kC - 11, 36}, {kC - 5, 40}};
        p.backArm = {{kC + 11, 36}, {kC + 5, 40}};
        p.frontLeg = {{kC - 6, 54}, {kC - 7, GROUND}};
        p.backLeg = {{kC + 5, 54}, {kC + 7, GROUND}};
        break;
    default:
        break;
    }
    return p;
}

// The closing frame of his temper: stamping, fists clenched.
Pose stamp() {
    Pose p = walk(0);
    p.mouth = Mouth::Teeth;
    p.eyes = Eyes::Angry;
    p.headX = -1;
    p.headY = 1;
    p.frontArm = {{kC - 9, 35}, {kC - 10, 43}};
    p.backArm = {{kC + 9, 35}, {kC + 10, 43}};
    p.frontFist = p.backFist = true;
    p.frontLeg = {{kC - 8, 50}, {kC - 10, GROUND - 5}};
    return p;
}

// The face of a frame cut out round (cx, cy) of the canvas, w x h, keeping the frame's own
// outline so that the flashes drawn over it line up.
Image face_patch(const Image& frame, const Image& base, int cx, int cy, int w, int h,
                 int lastRow = kH) {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = cx - w / 2 + x, sy = cy - h / 2 + y;
            if (base.get(sx, sy) && sy <= lastRow)
                out.put(x, y, frame.get(sx, sy) ? frame.get(sx, sy) : base.get(sx, sy));
        }
    return out;
}

} // namespace

ART_ITEM(runnerFrames0) {
    return finish(wolf(walk(0)));
}
ART_ITEM(runnerFrames1) {
    return finish(wolf(walk(1)));
}
ART_ITEM(runnerFrames3) {
    return finish(wolf(walk(3)));
}
ART_ITEM(captureFrames1) {
    return finish(wolf(capture(1)));
}
ART_ITEM(captureFrames2) {
    return finish(wolf(capture(2)));
}
ART_ITEM(captureFrames3) {
    return finish(wolf(capture(3)));
}
ART_ITEM(captureFrames6) {
    return finish(wolf(capture(6)));
}
ART_ITEM(captureFrames7) {
    return finish(wolf(capture(7)));
}
ART_ITEM(captureFrames8) {
    return finish(wolf(capture(8)));
}
ART_ITEM(captureExtraFrames1) {
    return finish(wolf(extra(1)));
}
ART_ITEM(captureExtraFrames2) {
    return finish(wolf(extra(2)));
}
ART_ITEM(captureExtraFrames3) {
    return finish(wolf(extra(3)));
}
ART_ITEM(captureExtraFrames4) {
    return finish(wolf(extra(4)));
}
ART_ITEM(captureExtraFrames5) {
    return finish(wolf(extra(5)));
}
ART_ITEM(reactionFrames2) {
    return finish(wolf(stamp()));
}

// The flashes on his face while he laughs: the mouth wide open, then a gasp with "Ха!".
// The flashes on his face while he laughs: the mouth opens wide, then "Ха!" and tears.
static constexpr int LAUGH_W = 84, LAUGH_H = 50;
ART_ITEM(captureExtraOverlay0) {
    Pose p = extra(5);
    p.mouth = Mouth::Laugh;
    Image base = wolf(extra(5));
    return face_patch(wolf(p), base, kC - 3, 19, LAUGH_W, LAUGH_H, 25);
}
ART_ITEM(captureExtraOverlay1) {
    Pose p = extra(5);
    p.mouth = Mouth::Laugh;
    p.tears = true;
    Image base = wolf(extra(5));
    Image img = face_patch(wolf(p), base, kC - 3, 19, LAUGH_W, LAUGH_H, 25);
    // The laugh written in the air by his ear.
    Image ha(LAUGH_W, LAUGH_H);
    ha.text(to_cp866("Ха!"), 58, 1, C("text_gold"));
    ha.outline(C("grey0"));
    img.blit(ha, 0, 0);
    return img;
}

// The flashes of his temper: gritted teeth, a roar, and twice again red in the face.
static Image temper(Mouth m, Eyes e, bool flush) {
    Pose p = stamp();
    p.mouth = m;
    p.eyes = e;
    p.flush = flush;
    return face_patch(wolf(p), wolf(stamp()), kC - 9, 19, 24, 22);
}

ART_ITEM(reactionOverlay0) {
    return temper(Mouth::Teeth, Eyes::Angry, false);
}
ART_ITEM(reactionOverlay1) {
    return temper(Mouth::Roar, Eyes::Angry, false);
}
ART_ITEM(reactionOverlay2) {
    return temper(Mouth::Teeth, Eyes::Shut, true);
}
ART_ITEM(reactionOverlay3) {
    return temper(Mouth::Roar, Eyes::Angry, true);
}
