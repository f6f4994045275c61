// SPDX-License-Identifier: GPL-3.0-or-later
// Sprite drawing and rectangles.
#include "gfx/draw.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sprite rows are drawn many pixels at a time: most runs of pixels are wholly transparent
// (skipped) or wholly opaque (copied), and the rest are merged with a mask of their non-zero
// bytes, without a branch per pixel. A game frame draws some 13000 sprite pixels.
constexpr uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7Full;

uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void store8(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}

// 0xFF in each byte of v that is not 0, 0x00 in the others.
uint64_t opaque_bytes(uint64_t v) {
    uint64_t high = (((v & LOW_SEVEN) + LOW_SEVEN) | v) & ~LOW_SEVEN;
    return (high >> 7) * 0xFF;
}

// Puts the eight pixels over the eight at dst, colour 0 leaving dst as it was.
void put8(uint8_t* dst, uint64_t pixels) {
    if (pixels == 0) return;
    uint64_t opaque = opaque_bytes(pixels);
    if (opaque != ~uint64_t{0}) pixels |= load8(dst) & ~opaque;
    store8(dst, pixels);
}

// The eight bytes in the opposite order, for mirrored rows.
uint64_t reversed8(uint64_t v) {
    return __builtin_bswap64(v);
}

#if defined(__SSE2__)
// Sixteen pixels at a time where the processor has the registers for it.
constexpr int WIDE = 16;

void put_wide(uint8_t* dst, const uint8_t* src) {
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i transparent = _mm_cmpeq_epi8(pixels, _mm_setzero_si128());
    int mask = _mm_movemask_epi8(transparent);
    if (mask == 0xFFFF) return;
    if (mask != 0) {
        __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        pixels = _mm_or_si128(pixels, _mm_and_si128(transparent, under));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), pixels);
}
#else
constexpr int WIDE = 8;

void put_wide(uint8_t* dst, const uint8_t* src) {
    put8(dst, load8(src));
}
#endif

// n pixels from src onto dst, left to right.
void draw_span(uint8_t* dst, const uint8_t* src, int n) {
    int c = 0;
    for (; c + WIDE <= n; c += WIDE) put_wide(dst + c, src + c);
    if (c + 8 <= n) {
        put8(dst + c, load8(src + c));
        c += 8;
    }
    for (; c < n; ++c)
        if (src[c]) dst[c] = src[c];
}

// n pixels from src onto dst mirrored: src[0] lands on dst[0], src[1] on dst[-1], and so on.
// A row whose length is not a multiple of eight ends with a run that overlaps the one before:
// putting a pixel twice leaves what putting it once does.
void draw_span_mirrored(uint8_t* dst, const uint8_t* src, int n) {
    if (n < 8) {
        for (int c = 0; c < n; ++c)
            if (src[c]) dst[-c] = src[c];
        return;
    }
    for (int c = 0; c < n - 8; c += 8) put8(dst - c - 7, reversed8(load8(src + c)));
    put8(dst - (n - 8) - 7, reversed8(load8(src + n - 8)));
}

} // namespace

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
        if (colStep > 0)
            draw_span(rowStart, src, cols);
        else
            draw_span_mirrored(rowStart, src, cols);
        src += cols + skipRight;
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
