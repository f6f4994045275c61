// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the program draws, read as it is drawn: the whole program is played on the
// headless backend through every screen (the title, both menus, the quit dialog, a won game
// with wrong keys, a capture and the parade, the name entry, the record table, the play-again
// question, a second game ended early, the results without a record), and for each glyph cell
// the text routines report, the contrast between its ink and every pixel under the cell must
// be at least 4.5:1 (WCAG 2). The lowest ratio of each screen is printed with its text. The
// chosen line's colour is also held apart from the plain text's by its CIEDE2000 distance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/catalogue.h"
#include "game/game.h"
#include "game/state.h"
#include "gfx/display.h"
#include "gfx/text.h"
#include "platform/codepage.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/unit/test_support.h"
#include "tools/screen_reading.h"

namespace {

constexpr double WCAG_MINIMUM = 4.5;

// The relative luminance of a palette entry, its 6-bit components widened to 8 bits as the
// display shows them.
double luminance(const uint8_t* palette, uint8_t index) {
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    double l = 0;
    for (int c = 0; c < 3; ++c) {
        double s = platform_dac_to_8bit(palette[index * 3 + c]) / 255.0;
        l += weight[c] * (s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
    }
    return l;
}

double contrast(const uint8_t* palette, uint8_t a, uint8_t b) {
    double la = luminance(palette, a), lb = luminance(palette, b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// The chosen line (colour 14) must stand apart from the plain text (colour 12) at a glance,
// not only by its contrast on the backdrop: a CIEDE2000 distance of 25 is far more than the
// 2 to 5 at which two colours begin to look alike.
constexpr double CHOSEN_DISTANCE_MINIMUM = 25;

struct Lab {
    double l, a, b;
};

// CIELAB (D65 white) of a palette entry as the display shows it.
Lab lab_of(const uint8_t* palette, uint8_t index) {
    double lin[3];
    for (int c = 0; c < 3; ++c) {
        double s = platform_dac_to_8bit(palette[index * 3 + c]) / 255.0;
        lin[c] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    double x = (0.4124564 * lin[0] + 0.3575761 * lin[1] + 0.1804375 * lin[2]) / 0.95047;
    double y = 0.2126729 * lin[0] + 0.7151522 * lin[1] + 0.0721750 * lin[2];
    double z = (0.0193339 * lin[0] + 0.1191920 * lin[1] + 0.9503041 * lin[2]) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The CIEDE2000 colour difference (Sharma, Wu and Dalal's formulation).
double ciede2000(Lab p, Lab q) {
    const double PI = 3.14159265358979323846;
    auto deg = [PI](double r) { return r * 180 / PI; };
    auto rad = [PI](double d) { return d * PI / 180; };
    double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    double cMean7 = std::pow((c1 + c2) / 2, 7);
    double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    double cp1 = std::hypot(a1, p.b), cp2 = std::hypot(a2, q.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dL = q.l - p.l, dC = cp2 - cp1, dh = 0;
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(rad(dh / 2));
    double lMean = (p.l + q.l) / 2, cpMean = (cp1 + cp2) / 2, hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::abs(h1 - h2) <= 180)
            hMean = (h1 + h2) / 2;
        else
            hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(rad(hMean - 30)) + 0.24 * std::cos(rad(2 * hMean)) +
               0.32 * std::cos(rad(3 * hMean + 6)) - 0.20 * std::cos(rad(4 * hMean - 63));
    double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    double cpMean7 = std::pow(cpMean, 7);
    double rc = 2 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7)));
    double l50 = (lMean - 50) * (lMean - 50);
    double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

// Pairs of the published CIEDE2000 test data: a blue pair, one colour on the neutral axis, two
// large differences, a green pair and two colours near black.
TEST(Contrast, ColourDifferenceMatchesThePublishedTestData) {
    struct Case {
        Lab p, q;
        double expected;
    };
    const Case cases[] = {
        {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
        {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
        {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
        {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ciede2000(c.p, c.q), c.expected, 5e-5) << c.expected;
        EXPECT_NEAR(ciede2000(c.q, c.p), c.expected, 5e-5) << c.expected << ", swapped";
    }
}

TEST(Contrast, TheChosenLineStandsApartFromThePlainText) {
    fresh_machine();
    std::string dir = scratch_dir();
    release_catalogue();
    std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::copy_file(data_dir() + "/" + TITLE_ASSET_FILE, dir + "/" + TITLE_ASSET_FILE);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    load_title_assets();
    std::filesystem::current_path(here);
    const uint8_t* palette = titlePalette;
    Lab plain = lab_of(palette, 12), chosen = lab_of(palette, 14);
    double distance = ciede2000(plain, chosen);
    std::printf("colour 12 L*a*b* (%.1f, %.1f, %.1f), colour 14 (%.1f, %.1f, %.1f): "
                "CIEDE2000 %.1f, contrast %.2f:1\n",
                plain.l, plain.a, plain.b, chosen.l, chosen.a, chosen.b, distance,
                contrast(palette, 12, 14));
    EXPECT_GE(distance, CHOSEN_DISTANCE_MINIMUM);
    release_catalogue();
}

// One cell as the text routines reported it, with the worst pixel found under it.
struct Cell {
    Surface surface;
    int x, y;
    uint8_t code;
    uint16_t colour;
    bool inDialog;
    double ratio;
    uint8_t under; // the backdrop colour of the worst pixel
    int busyRow;   // the first row of the cell whose backdrop is not one colour, or -1
};

// The lowest contrast seen on one screen, and where.
struct Lowest {
    int cells = 0;
    double ratio = 1e9;
    std::string text;
    int x = 0, y = 0;
    uint8_t ink = 0, under = 0;
    int busyCells = 0;
    std::vector<std::string> failures;
};

class ContrastWalk {
  public:
    std::vector<std::string> order;
    std::map<std::string, Lowest> screens;
    std::set<int> inkZeroRows; // the rows the game's characters were drawn at

    static ContrastWalk* active;

    static void observe(Surface surface, int x, int y, uint8_t code, uint16_t colour) {
        active->cell(surface, x, y, code, colour);
    }

    // Ends the text that is being gathered.
    void close_run() {
        if (run.empty()) return;
        std::string text;
        for (const Cell& c : run) text.push_back(static_cast<char>(c.code));
        std::string name = screen_of(run.front(), text);
        if (screens.find(name) == screens.end()) order.push_back(name);
        Lowest& low = screens[name];
        for (const Cell& c : run) {
            ++low.cells;
            if (c.busyRow >= 0 && low.failures.size() < 10) {
                char line[160];
                std::snprintf(line, sizeof line,
                              "cell %d of \"%s\" at (%d, %d): its row %d is not one colour",
                              static_cast<int>(&c - run.data()), utf8(text).c_str(), c.x, c.y,
                              c.busyRow);
                low.failures.push_back(line);
            }
            low.busyCells += c.busyRow >= 0;
            if (c.ratio < WCAG_MINIMUM && low.failures.size() < 10) {
                char line[160];
                std::snprintf(line, sizeof line,
                              "cell %d of \"%s\" at (%d, %d): ink %u on %u, %.2f",
                              static_cast<int>(&c - run.data()), utf8(text).c_str(), c.x, c.y,
                              c.colour & 0xFF, c.under, c.ratio);
                low.failures.push_back(line);
            }
            if (c.ratio < low.ratio) {
                low.ratio = c.ratio;
                low.text = text;
                low.x = run.front().x;
                low.y = run.front().y;
                low.ink = static_cast<uint8_t>(c.colour & 0xFF);
                low.under = c.under;
            }
        }
        run.clear();
    }

    static std::string utf8(const std::string& cp) {
        char out[256];
        cp866_to_utf8(cp.c_str(), out, sizeof out);
        return out;
    }

  private:
    std::vector<Cell> run;
    std::string current = "title";
    // The ink last written by a text at each pixel of each surface, or -1: a pixel that
    // still holds it is part of an earlier text (a highlight drawn over its own line, a field
    // redrawn), not of the picture under the text.
    std::map<Surface, std::vector<int16_t>> textInk;

    void cell(Surface surface, int x, int y, uint8_t code, uint16_t colour) {
        if (!run.empty()) {
            const Cell& last = run.back();
            if (last.surface != surface || last.y != y || last.x + 8 != x) close_run();
        }
        const uint8_t* palette = titlePalette;
        auto& inks = textInk[surface];
        if (inks.empty()) inks.assign(SCREEN_BYTES, -1);
        auto ink = static_cast<uint8_t>(colour & 0xFF),
             background = static_cast<uint8_t>(colour >> 8);
        Cell c{surface, x, y, code, colour, dialog_open(surface, x, y), 1e9, 0, -1};
        if (ink == 0) inkZeroRows.insert(y);
        const uint8_t* glyph = builtin_glyph(code);
        for (int r = 0; r < 8; ++r) {
            int rowColour = -1;
            for (int i = 0; i < 8; ++i) {
                int px = x + i, py = y + r;
                if (px < 0 || py < 0 || px >= SCREEN_WIDTH || py >= SCREEN_HEIGHT) continue;
                int at = py * SCREEN_WIDTH + px;
                uint8_t under = background ? background : surface[at];
                if (background || inks[at] != under) {
                    double ratio = contrast(palette, ink, under);
                    if (ratio < c.ratio) c.ratio = ratio, c.under = under;
                    if (rowColour >= 0 && rowColour != under && c.busyRow < 0) c.busyRow = r;
                    rowColour = under;
                }
                if (glyph[r] & (0x80 >> i))
                    inks[at] = ink;
                else if (background)
                    inks[at] = -1;
            }
        }
        run.push_back(c);
    }

    // The quit dialog's box stands on the screen around the cell.
    static bool dialog_open(Surface surface, int x, int y) {
        auto at = [surface](int px, int py) { return surface[py * SCREEN_WIDTH + px]; };
        return surface == screen && x >= 100 && x + 8 <= 240 && y >= 60 && y + 8 <= 100 &&
               at(100, 60) == 12 && at(105, 63) == 12 && at(101, 61) == 25;
    }

    // Which screen a text belongs to: the characters of the game are drawn in ink 0, the
    // dialog inside its box; the menu-like screens are named by their first lines.
    std::string screen_of(const Cell& first, const std::string& text) {
        if ((first.colour & 0xFF) == 0) return first.y < 100 ? "game: balloons" : "game: signs";
        if (first.inDialog) return "quit dialog";
        static const std::map<std::string, std::string> FIRST_LINES = {
            {cp866("С какими символами вы").c_str(), "first menu"},
            {cp866(" Какой уровень слож-").c_str(), "second menu"},
            {cp866("Поздравляю!").c_str(), "results"},
            {cp866("Очень жаль!").c_str(), "results"},
            {cp866("А еще Вы попали").c_str(), "name entry"},
            {cp866("Сыграем  еще  раз ?").c_str(), "play-again question"},
        };
        auto it = FIRST_LINES.find(text);
        if (it != FIRST_LINES.end()) current = it->second;
        if (first.x == 2 && first.y == 10 && text.rfind(" 1 ", 0) == 0) current = "record table";
        return current;
    }
};

ContrastWalk* ContrastWalk::active = nullptr;

uint16_t key(const char* cp) {
    return static_cast<uint8_t>(cp[0]);
}

// Plays the program through every screen, typing as a player would once each screen waits.
class Player {
  public:
    int games = 0;

    void watch() {
        const GameState& g = game;
        uint64_t now = headless_now_us();
        if (!firstMenu && text_on_screen(cp866("(нажмите 1, 2 или 3)"), 5, 80, 12)) {
            firstMenu = true;
            ++games;
            if (games == 1) {
                // The dialog over the menu, declined, then Latin letters.
                headless_push_key(KEYWORD_ESC);
                headless_at(now + 300000, [] { headless_push_key(key(cp866("н"))); });
                headless_at(now + 800000, [] { headless_push_key('2'); });
            } else {
                headless_push_key('3');
            }
            visitors = 0;
            typedFor = -1;
        }
        if (!secondMenu && text_on_screen(cp866("(нажмите 1 или 2)"), 5, 80, 12)) {
            secondMenu = true;
            headless_push_key('1');
        }
        if (!named && text_on_screen(cp866("и нажмите Enter:"), 12, 70, 12)) {
            named = true;
            for (uint8_t c : std::string(cp866("Ежик"))) headless_push_key(c);
            headless_push_key(KEYWORD_ENTER);
            headless_at(now + 3000000, [] { headless_push_key(KEYWORD_ENTER); });
        }
        if (!asked && text_on_screen(cp866(" (нажмите Д или Н)"), 8, 50, 12)) {
            asked = true;
            headless_push_key(key(games == 1 ? cp866("Д") : cp866("н")));
            firstMenu = secondMenu = false;
            headless_at(now + 2000000, [this] { asked = false; });
        }
        if (gameMode == 0 || !catalogue[gameBackdrop.slot] || !firstMenu) return;
        if (g.visitorX == 340 && lastX != 340) ++visitors;
        lastX = g.visitorX;
        if (games == 2) {
            // The second game is left at once: the results without a record.
            if (g.visitorX < 300 && !left) {
                left = true;
                headless_push_key(KEYWORD_BACKSPACE);
            }
            return;
        }
        if (g.visitorX != 94 || !g.visitorActive || typedFor == visitors) return;
        if (visitors == 2 && !wrongShown) {
            // A wrong key first, shown in the answer balloon.
            if (g.lastKey == 0)
                headless_push_key('!');
            else if (sprite_on_screen(answerBalloon, 95, 93))
                wrongShown = true;
            return;
        }
        if (visitors == 4) return; // left to the runner: a capture
        if (visitors == 5 && !escaped) {
            escaped = true;
            headless_push_key(KEYWORD_ESC);
            headless_at(now + 300000, [] { headless_push_key(key(cp866("н"))); });
            return;
        }
        if (g.lastKey == 27) return; // the dialog is still open
        typedFor = visitors;
        headless_push_key(g.target);
    }

  private:
    bool firstMenu = false, secondMenu = false, named = false, asked = false;
    bool wrongShown = false, escaped = false, left = false;
    int visitors = 0, typedFor = -1;
    int16_t lastX = 0;
};

TEST(Contrast, EveryTextOnEveryScreenReadsAtLeastFourAndAHalfToOne) {
    fresh_machine(20261222);
    headless_set_limit(1800ull * 1000000);
    std::string dir = scratch_dir();
    for (const char* name : {TITLE_ASSET_FILE, GAME_ASSET_FILE})
        std::filesystem::copy_file(data_dir() + "/" + name, dir + "/" + name);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    release_catalogue();

    ContrastWalk walk;
    ContrastWalk::active = &walk;
    textCellObserver = &ContrastWalk::observe;
    Player player;
    headless_set_observer([&player] { player.watch(); });
    // The title: Enter at each page, the dialog opened and declined on the second.
    headless_at(5100000, [] { headless_push_key(KEYWORD_ENTER); });
    headless_at(6000000, [] { headless_push_key(KEYWORD_ESC); });
    headless_at(6500000, [] { headless_push_key(key(cp866("н"))); });
    for (uint64_t at : {8000000, 11000000})
        headless_at(at, [] { headless_push_key(KEYWORD_ENTER); });
    int status = -1;
    try {
        ktotam_main();
    } catch (const HeadlessExit& e) {
        status = e.status;
    }
    textCellObserver = nullptr;
    headless_set_observer(nullptr);
    walk.close_run();
    release_catalogue();
    EXPECT_EQ(status, -1) << "the program ends with the second no, not by its status";
    EXPECT_EQ(player.games, 2);

    std::printf("%-20s %6s %5s %7s  %s\n", "screen", "cells", "busy", "lowest",
                "text (ink on backdrop)");
    for (const std::string& name : walk.order) {
        const Lowest& low = walk.screens[name];
        std::printf("%-20s %6d %5d %7.2f  \"%s\" at (%d, %d) (%u on %u)\n", name.c_str(), low.cells,
                    low.busyCells, low.ratio, ContrastWalk::utf8(low.text).c_str(), low.x, low.y,
                    low.ink, low.under);
        EXPECT_GE(low.ratio, WCAG_MINIMUM) << name;
        EXPECT_EQ(low.busyCells, 0) << name << ": cells over a busy backdrop";
        for (const std::string& f : low.failures) ADD_FAILURE() << name << ": " << f;
    }
    for (const char* name :
         {"first menu", "second menu", "quit dialog", "game: signs", "game: balloons", "results",
          "name entry", "record table", "play-again question"})
        EXPECT_TRUE(walk.screens.count(name)) << "no text seen on the " << name;
    // The question balloon, the answer balloon, and the sign of a visitor walking, waiting at
    // the door and lifted in the capture.
    for (int row : {54, 63, 142, 144, 127})
        EXPECT_TRUE(walk.inkZeroRows.count(row)) << "no character of the game seen at row " << row;
}

} // namespace
