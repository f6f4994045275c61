// Picture chunks and sprites.
#include "gfx/chunk.h"

#include <cstring>

#include "gfx/display.h"

bool gfx_sprite_ok(const Sprite* s) {
    if (!s || sys_block_size(s) < 8 || s->width < 1 || s->height < 1) return false;
    return size_t{8} + size_t(s->width) * size_t(s->height) <= sys_block_size(s);
}

uint8_t* gfx_read_chunk(Stream* file) {
    uint16_t unpackedSize = sys_getw(file);
    auto* block = static_cast<uint8_t*>(sys_alloc(unpackedSize));
    if (!block) {
        outOfMemoryHandler();
        return nullptr;
    }
    uint16_t storedCount = sys_getw(file);
    if (storedCount == unpackedSize) {
        sys_fread(block, 1, storedCount, file);
        return block;
    }
    // Decoding ends on the stored count. Whatever the data claims, nothing is written past
    // the block and nothing is read past the stored count: a run code as the last stored
    // byte has no value byte to read and ends the data.
    size_t out = 0;
    for (int32_t n = storedCount; n > 0;) {
        uint8_t c = static_cast<uint8_t>(sys_getc(file));
        if (c < 192) {
            if (out < unpackedSize) block[out++] = c;
            n -= 1;
            continue;
        }
        if (n < 2) break;
        uint8_t v = static_cast<uint8_t>(sys_getc(file));
        for (int k = (c & 63) + 1; k > 0 && out < unpackedSize; --k) block[out++] = v;
        n -= 2;
    }
    return block;
}

Sprite* gfx_read_sprite(Stream* file, int16_t hotX, int16_t hotY) {
    auto* sprite = reinterpret_cast<Sprite*>(gfx_read_chunk(file));
    // A chunk too short to hold even the header cannot carry a hotspot.
    if (sprite && sys_block_size(sprite) >= 8) gfx_set_hotspot(sprite, hotX, hotY);
    return sprite;
}

void gfx_set_hotspot(Sprite* sprite, int16_t hotX, int16_t hotY) {
    auto pick = [](int16_t r, int16_t size) -> int16_t {
        if (r >= 0) return r;
        if (r == -1) return static_cast<int16_t>(size / 2);
        return static_cast<int16_t>(size - 1);
    };
    sprite->hotX = pick(hotX, sprite->width);
    sprite->hotY = pick(hotY, sprite->height);
}

Sprite* gfx_grab(int16_t x, int16_t y, int16_t width, int16_t height, Sprite* sprite,
                 const uint8_t* source) {
    if (!sprite) {
        auto size = static_cast<uint16_t>(width * height + 8);
        sprite = static_cast<Sprite*>(sys_alloc(size));
        if (!sprite) {
            outOfMemoryHandler();
            return nullptr;
        }
    }
    sprite->width = width;
    sprite->height = height;
    sprite->hotX = 0;
    sprite->hotY = 0;
    uint8_t* px = sprite_pixels(sprite);
    for (int k = 0; k < height; ++k)
        std::memcpy(px + k * width, source + (y + k) * SCREEN_WIDTH + x, size_t(width));
    return sprite;
}
