// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that stand on the display, read back from the cells drawn.
#include "gfx/shown_text.h"

#include <algorithm>

#include "gfx/text.h"
#include "platform/codepage.h"

namespace {

// More cells than a screen can hold: past it the older half is let go (they are the ones
// most likely drawn over long ago).
constexpr size_t MOST_CELLS = 4096;

bool has_ink(uint8_t code) {
    const uint8_t* g = builtin_glyph(code);
    return std::any_of(g, g + 8, [](uint8_t row) { return row != 0; });
}

bool stands(const uint8_t* display, int x, int y, uint8_t code, uint8_t ink) {
    if (x < 0 || y < 0 || x + 8 > SCREEN_WIDTH || y + 8 > SCREEN_HEIGHT) return false;
    const uint8_t* g = builtin_glyph(code);
    bool other = false;
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b) {
            uint8_t p = display[(y + r) * SCREEN_WIDTH + x + b];
            if (g[r] & (0x80 >> b)) {
                if (p != ink) return false;
            } else if (p != ink) {
                other = true;
            }
        }
    return other;
}

} // namespace

void ShownText::drawn(Surface surface, int x, int y, uint8_t code, uint16_t colour) {
    if ((surface != screen && surface != backBuffer) || !has_ink(code)) return;
    std::erase_if(cells, [&](const Cell& c) { return c.x == x && c.y == y; });
    if (cells.size() >= MOST_CELLS)
        cells.erase(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(MOST_CELLS / 2));
    cells.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), code,
                     static_cast<uint8_t>(colour & 0xFF)});
}

std::string ShownText::lines(const uint8_t* display) {
    std::vector<Cell> order;
    for (const Cell& c : cells)
        if (stands(display, c.x, c.y, c.code, c.ink)) order.push_back(c);
    std::stable_sort(order.begin(), order.end(), [](const Cell& a, const Cell& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    std::string text;
    int lineY = -1, end = 0;
    for (const Cell& c : order) {
        if (c.y != lineY) {
            if (lineY >= 0) text += '\n';
            lineY = c.y;
        } else {
            // Cells apart by some pixels are words apart: a space for each cell between,
            // and one at least.
            int gap = c.x - end;
            if (gap > 0) text.append(static_cast<size_t>(std::max(1, (gap + 4) / 8)), ' ');
        }
        char utf8[4];
        text.append(utf8, utf8_encode(cp866_to_unicode(c.code), utf8));
        end = c.x + 8;
    }
    return text;
}
