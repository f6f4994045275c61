// SPDX-License-Identifier: GPL-3.0-or-later
// Contact sheet layout.
#include "assets/tool/sheet.h"

#include <algorithm>

namespace {

// Dark greys of the shared palette: the sheet's background and the checker behind sprites.
constexpr uint8_t SHEET_BACKGROUND = 17, CHECKER_LIGHT = 18, CHECKER_DARK = 19;

// Arranges labelled images in rows on one sheet. make_sheet settles the width, then works out
// every position before it creates the sheet, since the height is known only once the last row is
// filled; a second pass draws the labels and images there. Opaque items stay at their own size,
// others are enlarged by scaled.
Image scaled(const Image& src, int s) {
    Image out(src.w * s, src.h * s);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.px[y * out.w + x] = src.px[(y / s) * src.w + x / s];
    return out;
}

} // namespace

Image palette_swatch() {
    Image img(128, 128);
    // Sixteen colours a row in 8 pixel squares: colour 37 is at column 5, row 2, so its corner is
    // (40, 16).
    for (int i = 0; i < 256; ++i)
        img.fill_rect((i % 16) * 8, (i / 16) * 8, 8, 8, static_cast<uint8_t>(i));
    return img;
}

Image make_sheet(const std::vector<SheetItem>& items, int sprite_scale, int sheet_width) {
    constexpr int GAP = 6, LABEL = 10;
    int width = sheet_width;
    // The sheet grows to fit its widest image or label, so the first item of a row fits and the
    // wrapping below leaves no empty row.
    for (auto& it : items) {
        int s = it.opaque ? 1 : sprite_scale;
        width = std::max({width, it.image.w * s + 2 * GAP, text_width(it.label) + 2 * GAP});
    }
    // First pass: positions.
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = GAP, y = GAP, rowHeight = 0;
    for (auto& it : items) {
        int s = it.opaque ? 1 : sprite_scale;
        int w = std::max(it.image.w * s, text_width(it.label)), h = it.image.h * s + LABEL;
        if (x + w + GAP > width) x = GAP, y += rowHeight + GAP, rowHeight = 0;
        places.push_back({x, y});
        x += w + GAP;
        rowHeight = std::max(rowHeight, h);
    }
    Image sheet(width, y + rowHeight + GAP, SHEET_BACKGROUND);
    for (size_t i = 0; i < items.size(); ++i) {
        const SheetItem& it = items[i];
        int s = it.opaque ? 1 : sprite_scale;
        Image img = scaled(it.image, s);
        sheet.text(it.label, places[i].x, places[i].y, 15);
        int top = places[i].y + LABEL;
        if (!it.opaque)
            for (int yy = 0; yy < img.h; ++yy)
                for (int xx = 0; xx < img.w; ++xx)
                    sheet.put(places[i].x + xx, top + yy,
                              ((xx / 4 + yy / 4) & 1) ? CHECKER_DARK : CHECKER_LIGHT);
        // Colour 0 of a sprite is skipped, which lets the checker show through.
        sheet.blit(img, places[i].x, top, !it.opaque);
    }
    return sheet;
}
