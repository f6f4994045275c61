// SPDX-License-Identifier: GPL-3.0-or-later
// The guests: little hedgehogs in red scarves who come to the door each with a board that the
// game writes a character on, and march in the victory parade with flags.
#include <cmath>
#include <vector>

#include "assets/game/kit.h"

using namespace game_art;

namespace {

// Every guest frame is 26 x 46; its centre (13, 23) goes to the guest's place, the feet stand on
// row 42. The board the game writes on covers columns 6..18 and rows 14..25 in one plain light
// colour, with a wooden rim round it.
constexpr int kW = 26, kH = 46;
constexpr int FEET = 42;
constexpr int SIGN_L = 6, SIGN_R = 18, SIGN_T = 14, SIGN_B = 25;

enum class Eye { Open, Closed, Up, Happy };

struct Pose {
    int bob = 0;       // the body rises by this many pixels
    int frontFoot = 4; // x of the front (left) foot
    int backFoot = 15; // x of the back foot
    int frontLift = 0; // how far the front foot is off the ground
    int backLift = 0;
    Eye eye = Eye::Open;
    int nose = 0;     // the nose lifts by this many pixels (sniffing)
    int scarf = 0;    // the flutter of the scarf end
    bool sign = true; // holding the board in front
    int armUp = 0;    // without the board: the front paw raised (0 down .. 2 high)
};

void spiky_back(Image& img, int cx, int cy, int rx, int ry) {
    uint8_t s0 = colour("g_spine0"), s1 = colour("g_spine1"), s2 = colour("g_spine2");
    uint8_t s3 = colour("g_spine3"), s4 = colour("g_spine4");
    // Spikes along the top and the back, pointing out and a little backwards.
    for (int i = 0; i < 15; ++i) {
        double a = 2.45 - i * 0.26;
        double ux = std::cos(a), uy = -std::sin(a);
        double vx = -uy, vy = ux;
        double bx = cx + ux * (rx - 2), by = cy + uy * (ry - 2);
        double tx = cx + ux * (rx + 4) + 1.5, ty = cy + uy * (ry + 4) - 0.5;
        img.fill_polygon({static_cast<int>(std::lround(bx - vx * 2.5)),
                          static_cast<int>(std::lround(by - vy * 2.5)),
                          static_cast<int>(std::lround(tx)), static_cast<int>(std::lround(ty)),
                          static_cast<int>(std::lround(bx + vx * 2.5)),
                          static_cast<int>(std::lround(by + vy * 2.5))},
                         i % 2 ? s1 : s2);
    }
    img.fill_ellipse(cx, cy, rx, ry, s1);
    img.fill_ellipse(cx + 1, cy - 1, rx - 2, ry - 2, s2);
    img.fill_ellipse(cx + 2, cy - 3, rx - 5, ry - 6, s3);
    // Streaks of lighter and darker quills running back.
    for (int k = 0; k < 16; ++k) {
        int x = cx - rx + 3 + (k * 7) % (2 * rx - 3), y = cy - ry + 3 + (k * 11) % (2 * ry - 5);
        if (!img.get(x, y) || !img.get(x + 2, y - 3)) continue;
        img.line(x, y, x + 2, y - 3, k % 3 ? s4 : s0);
    }
}

// A guest facing left with its top-left corner at (ox, oy) of `img`.
void hedgehog(Image& img, int ox, int oy, const Pose& p) {
    uint8_t ink = colour("grey0");
    uint8_t fur = colour("skin5"), furL = colour("skin6"), furD = colour("skin3");
    int b = -p.bob;
    auto leg = [&](Image& l, Pt hip, int footX, int lift, uint8_t c, uint8_t shoe) {
        int fy = oy + FEET - lift;
        capsule(l, {ox + hip.x, oy + hip.y + b}, {ox + footX + 1, fy - 2}, 1.6, c);
        l.fill_ellipse(ox + footX, fy - 1, 2, 1, shoe);
        l.put(ox + footX - 2, fy - 1, shoe);
    };
    // The back foot and leg.
    layer(
        img,
        [&](Image& l) {
            leg(l, {13, 35}, p.backFoot, p.backLift, furD, colour("g_spine1"));
        },
        ink);
    // The spiny body with the light belly in front.
    layer(
        img,
        [&](Image& l) {
            spiky_back(l, ox + 14, oy + 20 + b, 9, 16);
            l.fill_ellipse(ox + 9, oy + 30 + b, 6, 6, fur);
        },
        ink);
    // The face with its pointed snout, rimmed dark where it meets the spines.
    layer(
        img,
        [&](Image& l) {
            l.fill_ellipse(ox + 7, oy + 10 + b, 5, 4, fur);
            l.fill_ellipse(ox + 6, oy + 9 + b, 2, 2, furL);
            int n = p.nose;
            l.fill_polygon({ox + 4, oy + 7 + b, ox + 0, oy + 10 + b - n, ox + 0, oy + 12 + b - n,
                            ox + 7, oy + 14 + b},
                           fur);
            l.fill_rect(ox + 0, oy + 10 + b - n, 2, 2, ink);
            l.put(ox + 0, oy + 10 + b - n, colour("grey4"));
            // A small smile under the snout.
            l.put(ox + 3, oy + 13 + b - n / 2, colour("skin2"));
            l.put(ox + 4, oy + 13 + b, colour("skin2"));
        },
        colour("g_spine0"));
    // The eye, the ear and the cheek.
    {
        int ex = ox + 5, ey = oy + 8 + b;
        switch (p.eye) {
        case Eye::Open:
            img.fill_rect(ex, ey, 2, 2, ink);
            img.put(ex, ey, colour("white"));
            break;
        case Eye::Up:
            img.fill_rect(ex, ey - 1, 2, 2, ink);
            img.put(ex + 1, ey - 1, colour("white"));
            break;
        case Eye::Closed:
            img.hline(ex - 1, ex + 1, ey + 1, ink);
            break;
        case Eye::Happy:
            img.put(ex - 1, ey + 1, ink);
            img.put(ex, ey, ink);
            img.put(ex + 1, ey, ink);
            img.put(ex + 2, ey + 1, ink);
            break;
        }
        img.put(ox + 4, oy + 12 + b, colour("red6"));
        img.put(ox + 5, oy + 12 + b, colour("red6"));
        img.fill_rect(ox + 9, oy + 6 + b, 2, 2, colour("skin4"));
        img.put(ox + 9, oy + 5 + b, ink);
        img.put(ox + 10, oy + 5 + b, ink);
        img.put(ox + 11, oy + 6 + b, ink);
        img.put(ox + 8, oy + 6 + b, ink);
    }
    // The end of the red scarf fluttering behind the neck.
    layer(
        img,
        [&](Image& l) {
            int f = p.scarf;
            l.fill_rect(ox + 8, oy + 12 + b, 9, 2, colour("red5"));
            l.fill_polygon({ox + 15, oy + 12 + b, ox + 23, oy + 13 + b + f, ox + 22,
                            oy + 16 + b + f, ox + 16, oy + 15 + b},
                           colour("red5"));
            l.line(ox + 16, oy + 14 + b, ox + 22, oy + 15 + b + f, colour("red3"));
        },
        ink);
    // The front foot and leg.
    layer(
        img,
        [&](Image& l) {
            leg(l, {8, 35}, p.frontFoot, p.frontLift, fur, colour("g_spine2"));
        },
        ink);
    if (p.sign) {
        // The paws holding the sides of the board, then the board over their fingers.
        for (int px : {ox + SIGN_L - 2, ox + SIGN_R + 2}) {
            Image paw(img.w, img.h);
            paw.fill_ellipse(px, oy + 20, 1, 2, fur);
            paw.put(px, oy + 19, colour("skin6"));
            paw.outline(ink);
            img.blit(paw, 0, 0);
        }
        img.fill_rect(ox + SIGN_L - 1, oy + SIGN_T - 1, SIGN_R - SIGN_L + 3, SIGN_B - SIGN_T + 3,
                      colour("wood2"));
        img.fill_rect(ox + SIGN_L, oy + SIGN_T, SIGN_R - SIGN_L + 1, SIGN_B - SIGN_T + 1,
                      colour("g_sign"));
    } else if (p.armUp >= 0) {
        // The front paw: down by the side, or raised high.
        layer(
            img,
            [&](Image& l) {
                Pt sh{ox + 8, oy + 18 + b};
                Pt hand = p.armUp == 0
                              ? Pt{ox + 4, oy + 26 + b}
                              : (p.armUp == 1 ? Pt{ox + 2, oy + 12 + b} : Pt{ox + 3, oy + 8 + b});
                capsule(l, sh, hand, 1.5, fur);
                l.fill_ellipse(hand.x, hand.y, 2, 2, furL);
            },
            ink);
    }
}

Image guest(const Pose& p) {
    Image img(kW, kH);
    hedgehog(img, 0, 0, p);
    return img;
}

Pose walk_pose(int phase) {
    Pose p;
    switch (phase) {
    case 0: // the front foot reaching forward, the back one pushing off
        p.frontFoot = 2;
        p.backFoot = 17;
        p.backLift = 1;
        break;
    case 1: // passing: the back foot swings through, the body up
        p.frontFoot = 9;
        p.backFoot = 11;
        p.backLift = 3;
        p.bob = 1;
        p.scarf = 1;
        break;
    case 2: // the other foot forward
        p.frontFoot = 17;
        p.backFoot = 3;
        p.frontLift = 1;
        break;
    default:
        p.frontFoot = 11;
        p.backFoot = 9;
        p.frontLift = 3;
        p.bob = 1;
        p.scarf = 1;
        break;
    }
    return p;
}

Pose wait_pose(int k) {
    Pose p;
    p.frontFoot = 6;
    p.backFoot = 12;
    switch (k) {
    case 1:
        p.eye = Eye::Closed;
        break;
    case 2:
        p.eye = Eye::Up;
        break;
    case 3:
        p.nose = 1;
        break;
    case 4:
        p.frontFoot = 4;
        p.eye = Eye::Up;
        p.scarf = 1;
        break;
    case 5:
        p.eye = Eye::Happy;
        break;
    default:
        break;
    }
    return p;
}

// A marcher of the parade: a small guest seen from the front, with a flag on a stick. The
// crowd marches 10 pixels apart, so a marcher's body is 11 pixels wide in a dark outline, its
// face in the middle where no neighbour covers it, and its flag flies above the heads.
Image marcher(int phase) {
    constexpr int w = 16, h = 60, feet = 58, cx = 7;
    Image img(w, h);
    uint8_t ink = colour("grey0");
    // Which foot is up: the left in steps 1, the right in step 3.
    int leftLift = phase == 1 ? 2 : 0, rightLift = phase == 3 ? 2 : 0;
    int b = phase % 2 ? -1 : 0; // the body rises as a foot swings
    layer(
        img,
        [&](Image& l) {
            l.fill_ellipse(cx - 3, feet - 1 - leftLift, 2, 1, colour("g_spine1"));
            l.fill_ellipse(cx + 3, feet - 1 - rightLift, 2, 1, colour("g_spine1"));
        },
        ink);
    // The round spiny body, spines standing out all over its top and sides.
    layer(
        img,
        [&](Image& l) {
            int by = feet - 9 + b;
            for (int i = 0; i < 9; ++i) {
                double a = 3.14159 * (1.05 + i * 0.112);
                int bx0 = cx + static_cast<int>(std::lround(std::cos(a) * 4));
                int by0 = by + static_cast<int>(std::lround(std::sin(a) * 5));
                int tx = cx + static_cast<int>(std::lround(std::cos(a) * 6.5));
                int ty = by + static_cast<int>(std::lround(std::sin(a) * 8));
                l.fill_polygon({bx0 - 1, by0 + 1, tx, ty, bx0 + 1, by0 + 1},
                               colour(i % 2 ? "g_spine1" : "g_spine3"));
            }
            l.fill_ellipse(cx, by, 5, 6, colour("g_spine2"));
            l.put(cx - 3, by - 4, colour("g_spine4"));
            l.put(cx + 3, by - 4, colour("g_spine4"));
            l.put(cx, by - 5, colour("g_spine4"));
        },
        ink);
    // The light face, its eyes, nose and smile, and the red scarf under it.
    int fy = feet - 8 + b;
    img.fill_ellipse(cx, fy, 3, 3, colour("skin6"));
    img.fill_rect(cx - 2, fy + 2, 5, 2, colour("skin5"));
    img.put(cx - 1, fy - 1, ink);
    img.put(cx + 1, fy - 1, ink);
    img.put(cx, fy + 1, ink);
    img.put(cx - 1, fy + 2, colour("g_mouth"));
    img.put(cx + 1, fy + 2, colour("g_mouth"));
    img.hline(cx - 3, cx + 3, fy + 4, colour("red5"));
    img.put(cx + 2, fy + 5, colour("red4"));
    // The stick in the right paw, and the flag flying back from its top.
    Image flag(w, h);
    int top = feet - 36 + b, wave = phase % 2, sx = cx + 5;
    flag.vline(sx, top, fy + 2, colour("wood5"));
    flag.fill_polygon(
        {sx - 1, top, sx - 8, top + 1 + wave, sx - 7, top + 7 + wave, sx - 1, top + 6},
        colour("g_flag0"));
    flag.fill_polygon(
        {sx - 1, top, sx - 8, top + 1 + wave, sx - 8, top + 3 + wave, sx - 1, top + 3},
        colour("g_flag1"));
    flag.fill_ellipse(sx, fy + 2, 1, 1, colour("skin6"));
    flag.outline(ink);
    img.blit(flag, 0, 0);
    return img;
}

} // namespace

ART_ITEM(visitorWalkFrames0) {
    return guest(walk_pose(0));
}
ART_ITEM(visitorWalkFrames1) {
    return guest(walk_pose(1));
}
ART_ITEM(visitorWalkFrames2) {
    return guest(walk_pose(2));
}
ART_ITEM(visitorWalkFrames3) {
    return guest(walk_pose(3));
}
ART_ITEM(visitorWaitFrames0) {
    return guest(wait_pose(0));
}
ART_ITEM(visitorWaitFrames1) {
    return guest(wait_pose(1));
}
ART_ITEM(visitorWaitFrames2) {
    return guest(wait_pose(2));
}
ART_ITEM(visitorWaitFrames3) {
    return guest(wait_pose(3));
}
ART_ITEM(visitorWaitFrames4) {
    return guest(wait_pose(4));
}
ART_ITEM(visitorWaitFrames5) {
    return guest(wait_pose(5));
}
ART_ITEM(paradeFrames0) {
    return marcher(0);
}
ART_ITEM(paradeFrames1) {
    return marcher(1);
}
ART_ITEM(paradeFrames2) {
    return marcher(2);
}
ART_ITEM(paradeFrames3) {
    return marcher(3);
}
