// SPDX-License-Identifier: GPL-3.0-or-later
// The five title pages: the title with its picture, the page shown while the game loads, and
// three pages of rules. They are sheets of paper in a wooden frame, all of one size and fully
// opaque, since each is drawn straight over the one before.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets/tool/art.h"

namespace {

// The page covers the whole slate of the backdrop, its frame, nail heads and chalk included
// (columns 0 to 174, rows 3 to 153), so nothing of the board shows beside the paper.
constexpr int PAGE_W = 175;
constexpr int PAGE_H = 151;
// The game centres the sprite at column 80 and row 94. It is wider than the page to the left,
// where its first columns fall off the screen, so that the page's left edge is the screen's;
// and taller than the page, with the rows below the page left clear, so that the page stands
// from row 3 to row 153, above the cat on the bench and the lantern.
constexpr int SPRITE_W = 190;
constexpr int SPRITE_H = 182;
// The paper inside the frame.
constexpr int PAPER_X = 3;
constexpr int PAPER_Y = 3;
constexpr int PAPER_W = PAGE_W - 6;
constexpr int PAPER_H = PAGE_H - 6;
// Body text: left edge (the lines run up to some 140 pixels, so the block stands near the
// middle of the page) and line pitch.
constexpr int TEXT_X = 16;
constexpr int LINE = 10;

int centred(const std::string& utf8, int scale = 1) {
    return (PAGE_W - text_width(to_cp866(utf8), scale)) / 2;
}

// A line of text; the parts between asterisks are written in the accent colour.
void text_line(Image& img, int x, int y, const std::string& utf8, uint8_t ink, uint8_t accent) {
    bool on = false;
    std::string part;
    auto flush = [&] {
        if (!part.empty()) x += img.text(to_cp866(part), x, y, on ? accent : ink);
        part.clear();
    };
    for (char ch : utf8) {
        if (ch == '*') {
            flush();
            on = !on;
        } else {
            part.push_back(ch);
        }
    }
    flush();
}

int line_width(const std::string& utf8) {
    std::string plain;
    for (char ch : utf8)
        if (ch != '*') plain.push_back(ch);
    return text_width(to_cp866(plain));
}

// The embroidered band: red diamonds with green stitches between them.
void ornament(Image& img, int y) {
    uint8_t red = colour("t_inkred"), green = colour("t_inkgreen");
    for (int x = 10; x + 4 < PAGE_W - 9; x += 8) {
        img.put(x + 2, y - 2, red);
        img.hline(x + 1, x + 3, y - 1, red);
        img.hline(x, x + 4, y, red);
        img.hline(x + 1, x + 3, y + 1, red);
        img.put(x + 2, y + 2, red);
        img.put(x + 2, y, colour("t_paper1"));
        if (x + 10 < PAGE_W - 9) img.put(x + 6, y, green);
    }
}

// The wooden frame and the paper.
Image blank_page() {
    Image img(PAGE_W, PAGE_H, colour("wood3"));
    img.frame_rect(0, 0, PAGE_W, PAGE_H, colour("grey0"));
    img.hline(1, PAGE_W - 2, 1, colour("wood5"));
    img.vline(1, 1, PAGE_H - 2, colour("wood5"));
    img.hline(1, PAGE_W - 2, PAGE_H - 2, colour("wood1"));
    img.vline(PAGE_W - 2, 1, PAGE_H - 2, colour("wood1"));
    img.fill_rect(PAPER_X, PAPER_Y, PAPER_W, PAPER_H, colour("t_paper1"));
    img.frame_rect(PAPER_X, PAPER_Y, PAPER_W, PAPER_H, colour("t_paper3"));
    img.hline(PAPER_X + 1, PAPER_X + PAPER_W - 2, PAPER_Y + 1, colour("t_paper2"));
    img.vline(PAPER_X + 1, PAPER_Y + 1, PAPER_Y + PAPER_H - 2, colour("t_paper2"));
    // Nail heads in the corners.
    for (int x : {1, PAGE_W - 3})
        for (int y : {1, PAGE_H - 3}) {
            img.fill_rect(x, y, 2, 2, colour("grey5"));
            img.put(x, y, colour("grey7"));
        }
    return img;
}

// A key cap with its name on it, top-left at (x, y); returns its width.
int key_cap(Image& img, int x, int y, const std::string& name) {
    std::string s = to_cp866(name);
    int w = text_width(s) + 5, h = 11;
    img.fill_rect(x + 1, y + 1, w - 2, h - 2, colour("grey8"));
    img.frame_rect(x, y, w, h, colour("t_ink"));
    img.hline(x + 1, x + w - 2, y + h - 2, colour("grey5"));
    img.vline(x + w - 2, y + 1, y + h - 2, colour("grey5"));
    img.text(s, x + 3, y + 1, colour("t_inkblue"));
    return w;
}

// The last line of the rule pages: press Enter for the next page.
void footer(Image& img) {
    ornament(img, 128);
    std::string press = to_cp866("Нажмите");
    int capW = text_width(to_cp866("Enter")) + 5;
    int x = (PAGE_W - text_width(press) - 4 - capW) / 2;
    img.text(press, x, 135, colour("t_ink"));
    key_cap(img, x + text_width(press) + 4, 133, "Enter");
}

void header(Image& img, const std::string& title) {
    img.text(to_cp866(title), centred(title), 7, colour("t_inkred"));
    ornament(img, 18);
}

void body(Image& img, const std::vector<std::string>& lines, int y0 = 24, int x0 = TEXT_X) {
    uint8_t ink = colour("t_ink"), accent = colour("t_inkblue");
    int y = y0;
    for (auto& l : lines) {
        if (x0 + line_width(l) > PAPER_X + PAPER_W - 3) art_fail("title page line too long: " + l);
        text_line(img, x0, y, l, ink, accent);
        y += LINE;
    }
}

// The picture on the title page: a hedgehog with a letter card knocking at the host's door
// on a starry night, in an oval frame.
Image door_picture() {
    const int w = 132, h = 74;
    Image pic(w, h);
    // The sky in plain bands, and the stars clear of the "тук-тук" written on it.
    pic.fill_rect(0, 0, w, 20, colour("blue1"));
    pic.fill_rect(0, 20, w, 24, colour("blue2"));
    pic.fill_rect(0, 44, w, h - 44, colour("blue3"));
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {12, 10}, {30, 19}, {44, 8}, {60, 16}, {22, 34}, {50, 37}, {8, 44}})
        pic.put(x, y, colour("sky6"));
    pic.put(36, 12, colour("white"));
    pic.put(35, 12, colour("sky3"));
    pic.put(37, 12, colour("sky3"));
    pic.put(36, 11, colour("sky3"));
    pic.put(36, 13, colour("sky3"));
    // The moon.
    pic.fill_ellipse(56, 12, 5, 5, colour("yellow6"));
    pic.fill_ellipse(59, 10, 4, 4, colour("blue1"));
    // The log wall of the house and its door.
    for (int y = 4; y < h; y += 7) {
        pic.fill_rect(70, y, w - 70, 7, colour("wood3"));
        pic.hline(70, w - 1, y, colour("wood1"));
        pic.hline(70, w - 1, y + 1, colour("wood5"));
        pic.fill_ellipse(70, y + 3, 3, 3, colour("wood4"));
        pic.ellipse(70, y + 3, 3, 3, colour("wood1"));
    }
    pic.fill_rect(66, 0, w - 66, 5, colour("wood1"));
    pic.hline(66, w - 1, 4, colour("stone6"));
    int dx = 92, dy = 18, dw = 26, dh = 50;
    pic.fill_rect(dx - 3, dy - 4, dw + 6, dh + 4, colour("blue_ui4"));
    pic.fill_polygon({dx - 5, dy - 4, dx + dw / 2, dy - 11, dx + dw + 5, dy - 4},
                     colour("blue_ui4"));
    pic.fill_rect(dx, dy, dw, dh, colour("wood4"));
    for (int x = dx + 4; x < dx + dw; x += 5) pic.vline(x, dy, dy + dh - 1, colour("wood2"));
    pic.fill_rect(dx, dy + 8, dw, 2, colour("wood2"));
    pic.fill_rect(dx, dy + 38, dw, 2, colour("wood2"));
    pic.frame_rect(dx, dy, dw, dh, colour("grey0"));
    pic.ellipse(dx + 6, dy + 27, 2, 2, colour("yellow5"));
    // The ground and the doorstep.
    pic.fill_rect(0, h - 6, w, 6, colour("darkgreen4"));
    pic.hline(0, w - 1, h - 6, colour("darkgreen6"));
    pic.fill_rect(dx - 4, h - 7, dw + 8, 3, colour("wood5"));
    pic.frame_rect(dx - 5, h - 8, dw + 10, 5, colour("grey0"));
    // The hedgehog, facing the door, holding up a card with a letter.
    Image hog(w, h);
    int hx = 66, hy = h - 17;
    // The spiny back: a jagged dome with spines streaked back and up.
    Image back(w, h);
    back.fill_ellipse(hx, hy, 14, 10, 1);
    for (int i = 0; i < 8; ++i) {
        double a = 3.14159 * (0.15 + i * 0.115);
        int bx = hx + static_cast<int>(std::cos(a) * 11),
            by = hy - static_cast<int>(std::sin(a) * 8);
        int tx = hx + static_cast<int>(std::cos(a + 0.12) * 18);
        int ty = hy - static_cast<int>(std::sin(a + 0.12) * 14);
        back.fill_polygon({bx - 3, by, tx, ty, bx + 3, by + 2}, 1);
    }
    const char* streak[] = {"hair1", "hair3", "hair4", "hair3", "hair6"};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (back.get(x, y)) hog.put(x, y, colour(streak[((x + 2 * y) % 5 + 5) % 5]));
    // The face and belly at the front.
    uint8_t face = colour("skin5"), faceL = colour("skin6");
    hog.fill_ellipse(hx + 9, hy + 3, 7, 6, face);
    hog.fill_polygon({hx + 10, hy - 2, hx + 23, hy + 4, hx + 10, hy + 9}, face);
    hog.fill_ellipse(hx + 11, hy + 1, 4, 3, faceL);
    hog.fill_ellipse(hx + 22, hy + 4, 1, 1, colour("grey0"));
    hog.fill_rect(hx + 13, hy, 2, 2, colour("grey0"));
    hog.fill_ellipse(hx + 9, hy - 4, 2, 2, colour("skin3"));
    hog.fill_ellipse(hx + 12, hy + 6, 2, 1, colour("red6"));
    // The feet.
    hog.fill_ellipse(hx - 5, hy + 11, 3, 2, colour("skin3"));
    hog.fill_ellipse(hx + 7, hy + 11, 3, 2, colour("skin3"));
    // The paw holding the card up.
    hog.fill_rect(hx + 3, hy - 11, 3, 13, colour("skin4"));
    hog.fill_rect(hx - 3, hy - 24, 15, 14, colour("white"));
    hog.text(to_cp866("А"), hx + 1, hy - 21, colour("t_inkred"));
    hog.outline(colour("grey0"));
    pic.blit(hog, 0, 0);
    // "Knock knock!" in the air by the door.
    pic.text(to_cp866("тук-тук"), 9, 22, colour("yellow7"));
    // The oval window the picture is seen through.
    Image framed(w + 4, h + 4);
    for (int y = 0; y < h + 4; ++y)
        for (int x = 0; x < w + 4; ++x) {
            double nx = (x - (w + 3) / 2.0) / ((w + 4) / 2.0);
            double ny = (y - (h + 3) / 2.0) / ((h + 4) / 2.0);
            double r = nx * nx + ny * ny;
            if (r <= 0.88)
                framed.put(x, y, pic.get(x - 2, y - 2));
            else if (r <= 1.0)
                framed.put(x, y, colour(r <= 0.94 ? "wood4" : "wood1"));
        }
    return framed;
}

// The hourglass on the waiting page.
Image hourglass() {
    const int w = 40, h = 62;
    Image img(w, h);
    uint8_t wood = colour("wood4"), woodD = colour("wood2"), glass = colour("sky5");
    uint8_t sand = colour("yellow4"), sandD = colour("yellow2");
    // The glass bulbs.
    for (int y = 6; y < h - 6; ++y) {
        double t = (y - 6) / double(h - 13);
        int half = static_cast<int>(2 + 13 * std::pow(std::abs(t - 0.5) * 2, 0.8));
        img.hline(w / 2 - half, w / 2 + half, y, glass);
    }
    // What is left of the sand above, the thin stream and the heap below.
    for (int y = 20; y < 29; ++y) {
        double t = (y - 6) / double(h - 13);
        int half = static_cast<int>(1 + 13 * std::pow(std::abs(t - 0.5) * 2, 0.8)) - 1;
        img.hline(w / 2 - half, w / 2 + half, y, sand);
    }
    img.vline(w / 2, 29, h - 12, sand);
    img.fill_polygon({w / 2 - 12, h - 7, w / 2, h - 18, w / 2 + 12, h - 7}, sand);
    img.line(w / 2 - 8, h - 8, w / 2, h - 16, sandD);
    // Glints on the glass.
    img.vline(w / 2 - 9, 10, 18, colour("white"));
    img.vline(w / 2 - 9, h - 18, h - 12, colour("white"));
    // The wooden ends and posts.
    img.fill_rect(1, 0, w - 2, 6, wood);
    img.fill_rect(1, h - 6, w - 2, 6, wood);
    img.hline(1, w - 2, 5, woodD);
    img.hline(1, w - 2, h - 1, woodD);
    img.hline(1, w - 2, 0, colour("wood6"));
    img.hline(1, w - 2, h - 6, colour("wood6"));
    for (int x : {3, w - 5}) {
        img.fill_rect(x, 6, 2, h - 12, woodD);
        img.vline(x, 6, h - 7, wood);
    }
    img.outline(colour("grey0"));
    return img;
}

// The marks before the three counts of the score.
void mark(Image& img, int x, int y, int kind) {
    uint8_t ink = colour("grey0");
    if (kind == 0) {
        img.fill_ellipse(x + 3, y + 3, 3, 3, colour("green4"));
        img.ellipse(x + 3, y + 3, 3, 3, ink);
        img.line(x + 1, y + 3, x + 3, y + 5, colour("white"));
        img.line(x + 3, y + 5, x + 5, y + 1, colour("white"));
    } else if (kind == 1) {
        img.fill_ellipse(x + 3, y + 3, 3, 3, colour("red5"));
        img.ellipse(x + 3, y + 3, 3, 3, ink);
        img.hline(x + 1, x + 5, y + 3, colour("white"));
    } else {
        img.fill_rect(x, y, 7, 7, colour("grey8"));
        img.frame_rect(x, y, 7, 7, ink);
        img.line(x + 2, y + 2, x + 4, y + 4, colour("red4"));
        img.line(x + 4, y + 2, x + 2, y + 4, colour("red4"));
    }
}

// A horseshoe for luck, ends up, top-left at (x, y); 13 x 16 pixels.
void horseshoe(Image& img, int x, int y) {
    Image shoe(17, 20);
    uint8_t iron = colour("grey5"), ironL = colour("grey7");
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 17; ++i) {
            double cx = 8, cy = 10;
            double dx = i - cx, dy = std::max(0.0, j - cy);
            double outer = (dx * dx) / 49.0 + (dy * dy) / 64.0;
            double inner = (dx * dx) / 12.0 + (dy * dy) / 20.0;
            if (j >= 2 && outer <= 1.0 && inner > 1.0) shoe.put(i, j, iron);
        }
    for (int j = 3; j < 13; ++j) shoe.put(2, j, ironL);
    for (int j : {5, 10}) {
        shoe.put(3, j, colour("grey2"));
        shoe.put(13, j, colour("grey2"));
    }
    shoe.put(5, 15, colour("grey2"));
    shoe.put(11, 15, colour("grey2"));
    shoe.outline(colour("grey0"));
    img.blit(shoe, x - 1, y - 1);
}

// The page at the top right of its sprite, with the clear rows under it.
Image standing(const Image& page) {
    Image img(SPRITE_W, SPRITE_H);
    img.blit(page, SPRITE_W - PAGE_W, 0, false);
    return img;
}

} // namespace

ART_ITEM(titlePages0) {
    Image img = blank_page();
    // The name of the game, big, with a dark shadow.
    std::string name = to_cp866("Кто там?");
    int x = (PAGE_W - text_width(name, 2)) / 2;
    img.text(name, x + 1, 10, colour("t_paper3"), 2);
    img.text(name, x, 9, colour("t_inkred"), 2);
    Image pic = door_picture();
    img.blit(pic, (PAGE_W - pic.w) / 2, 32);
    img.text(to_cp866("клавиатурный"), centred("клавиатурный"), 114, colour("t_inkblue"));
    img.text(to_cp866("тренажер"), centred("тренажер"), 124, colour("t_inkblue"));
    ornament(img, 139);
    return standing(img);
}

ART_ITEM(titlePages1) {
    Image img = blank_page();
    img.text(to_cp866("Подождите..."), centred("Подождите..."), 14, colour("t_inkred"));
    ornament(img, 27);
    Image glass = hourglass();
    img.blit(glass, (PAGE_W - glass.w) / 2, 38);
    img.text(to_cp866("Идет загрузка игры"), centred("Идет загрузка игры"), 114, colour("t_ink"));
    ornament(img, 132);
    return standing(img);
}

ART_ITEM(titlePages2) {
    Image img = blank_page();
    header(img, "КАК ИГРАТЬ");
    body(img, {"К двери дома идут", "гости. У каждого", "в руках буква или", "знак.", "",
               "Нажмите клавишу с", "этим знаком, пока", "ловец не добежал", "до двери, и гость",
               "войдет в дом."});
    footer(img);
    return standing(img);
}

ART_ITEM(titlePages3) {
    Image img = blank_page();
    header(img, "СЧЕТ");
    body(img, {"Игра считает:"});
    body(img, {"впущенных гостей", "упущенных гостей", "неверные нажатия", "клавиш."}, 44,
         TEXT_X + 12);
    mark(img, TEXT_X, 44, 0);
    mark(img, TEXT_X, 54, 1);
    mark(img, TEXT_X, 64, 2);
    body(img, {"Впустите в дом", "*39* гостей - и вы", "победили!"}, 94);
    footer(img);
    return standing(img);
}

ART_ITEM(titlePages4) {
    Image img = blank_page();
    header(img, "КЛАВИШИ");
    key_cap(img, TEXT_X, 25, "Backspace");
    body(img, {"закончить игру."}, 39);
    key_cap(img, TEXT_X, 55, "Esc");
    body(img, {"предложит выйти", "из игры."}, 69);
    std::string luck = to_cp866("Удачи!");
    int x = (PAGE_W - text_width(luck) - 20) / 2;
    horseshoe(img, x, 98);
    img.text(luck, x + 20, 104, colour("t_inkred"));
    footer(img);
    return standing(img);
}
