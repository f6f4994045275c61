// SPDX-License-Identifier: GPL-3.0-or-later
// Shared drawing helpers of the game's art: thick strokes, outlined layers, and the placement of
// sprites by their centre as the game puts them on the screen.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/tool/art.h"

namespace game_art {

struct Pt {
    int x, y;
};

// A thick stroke: every pixel within radius r of the segment a..b.
inline void capsule(Image& img, Pt a, Pt b, double r, uint8_t c) {
    img.stroke(a.x, a.y, b.x, b.y, r, c);
}

// Repaints the pixels of colour `from` inside the image with `to`.
inline void recolour(Image& img, uint8_t from, uint8_t to) {
    for (auto& p : img.px)
        if (p == from) p = to;
}

// Draws a part on a layer of its own, rings it with the outline colour and lays it on `img`.
template <typename F> void layer(Image& img, F draw, uint8_t outlineColour) {
    Image part(img.w, img.h);
    draw(part);
    part.outline(outlineColour);
    img.blit(part, 0, 0);
}

// The pixels of `src` only where `mask` is not transparent.
inline Image masked(const Image& src, const Image& mask) {
    Image out(src.w, src.h);
    for (size_t i = 0; i < src.px.size(); ++i)
        if (mask.px[i]) out.px[i] = src.px[i];
    return out;
}

// Cuts a w x h sprite out of `img` so that its centre (w/2, h/2) falls on (cx, cy) of `img`.
inline Image cut_centred(const Image& img, int cx, int cy, int w, int h) {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.put(x, y, img.get(cx - w / 2 + x, cy - h / 2 + y));
    return out;
}

// Draws a sprite onto a picture the way the game does: its centre on (x, y).
inline void draw_at(Image& img, const Image& sprite, int x, int y) {
    img.blit(sprite, x - sprite.w / 2, y - sprite.h / 2);
}

// The narrowest even width around the centre column that keeps every opaque pixel.
inline Image trim_width(const Image& img) {
    int cx = img.w / 2, half = 1;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.get(x, y)) half = std::max(half, std::max(cx - x, x - cx + 1));
    return cut_centred(img, cx, img.h / 2, 2 * half, img.h);
}

} // namespace game_art
