// Sprite drawing and rectangles.
#include "gfx/draw.h"

#include <cstring>

void gfx_draw(int16_t x, int16_t y, const Sprite* sprite, int16_t flags) {
    gfx_draw_to(x, y, sprite, backBuffer, flags);
}

void gfx_draw_to(int16_t x, int16_t y, const Sprite* sprite, Surface target, int16_t flags) {
    if (!gfx_sprite_ok(sprite)) return;
    // The box is clipped once, vertically then horizontally; the flags only decide which
    // source rows and columns are lost at each edge and which way the target pen moves.
    int left = x - sprite->hotX, top = y - sprite->hotY;
    int rows = sprite->height, cols = sprite->width;
    int skipRows = 0, skipLeft = 0, skipRight = 0; // source rows / pixels per row not drawn
    int firstRow, rowStep;
    if (!(flags & GFX_FLIP)) {
        if (top < 0) rows += top, skipRows = -top, top = 0;
        if (top + rows > SCREEN_HEIGHT) rows = SCREEN_HEIGHT - top;
        firstRow = top;
        rowStep = SCREEN_WIDTH;
    } else {
        if (top < 0) rows += top, top = 0;
        int bottom = top + rows - 1;
        if (bottom > SCREEN_HEIGHT - 1) {
            skipRows = bottom - (SCREEN_HEIGHT - 1);
            rows -= skipRows;
            bottom = SCREEN_HEIGHT - 1;
        }
        firstRow = bottom;
        rowStep = -SCREEN_WIDTH;
    }
    if (rows <= 0) return;
    int firstCol, colStep;
    if (!(flags & GFX_MIRROR)) {
        if (left < 0) skipLeft = -left, cols += left, left = 0;
        if (left + cols > SCREEN_WIDTH)
            skipRight = left + cols - SCREEN_WIDTH, cols = SCREEN_WIDTH - left;
        firstCol = left;
        colStep = 1;
    } else {
        if (left < 0) skipRight = -left, cols += left, left = 0;
        int right = left + cols;
        if (right > SCREEN_WIDTH)
            skipLeft = right - SCREEN_WIDTH, cols -= skipLeft, right = SCREEN_WIDTH;
        firstCol = right - 1;
        colStep = -1;
    }
    if (cols <= 0) return;
    const uint8_t* src = sprite_pixels(sprite) + skipRows * sprite->width;
    uint8_t* rowStart = target + firstRow * SCREEN_WIDTH + firstCol;
    for (int r = 0; r < rows; ++r) {
        src += skipLeft;
        uint8_t* dst = rowStart;
        for (int c = 0; c < cols; ++c, dst += colStep) {
            uint8_t v = *src++;
            if (v) *dst = v;
        }
        src += skipRight;
        rowStart += rowStep;
    }
}

bool gfx_clip(int16_t& x, int16_t& y, int16_t& w, int16_t& h) {
    if (x < 0) w = static_cast<int16_t>(w + x), x = 0;
    if (x + w > SCREEN_WIDTH) w = static_cast<int16_t>(SCREEN_WIDTH - x);
    if (y < 0) h = static_cast<int16_t>(h + y), y = 0;
    if (y + h > SCREEN_HEIGHT) h = static_cast<int16_t>(SCREEN_HEIGHT - y);
    return w > 0 && h > 0;
}

void gfx_copy_rect(int16_t x, int16_t y, int16_t w, int16_t h, const uint8_t* source,
                   Surface target) {
    if (!gfx_clip(x, y, w, h)) return;
    for (int r = y; r < y + h; ++r)
        std::memmove(target + r * SCREEN_WIDTH + x, source + r * SCREEN_WIDTH + x, size_t(w));
}

void gfx_fill_rect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour, Surface target) {
    if (!gfx_clip(x, y, w, h)) return;
    for (int r = y; r < y + h; ++r)
        std::memset(target + r * SCREEN_WIDTH + x, colour & 0xFF, size_t(w));
}

void gfx_frame_rect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t colour, Surface target) {
    auto c = static_cast<uint8_t>(colour & 0xFF);
    // Pixels outside the surface are passed over: the callers keep the outline inside, and
    // one that does not must not write beyond the surface.
    auto at = [&](int px, int py) {
        if (px >= 0 && px < SCREEN_WIDTH && py >= 0 && py < SCREEN_HEIGHT)
            target[py * SCREEN_WIDTH + px] = c;
    };
    if (w <= 0) return;
    for (int i = x; i <= x + w - 1; ++i) at(i, y);
    if (h <= 1) return;
    for (int j = y + 1; j <= y + h - 1; ++j) at(x + w - 1, j);
    for (int i = x + w - 1; i >= x; --i) at(i, y + h - 1);
    for (int j = y + h - 2; j >= y; --j) at(x, j);
}
