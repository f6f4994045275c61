// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: chunks of any bytes read as each kind of item the asset files hold, with any
// hotspot request, and used as the game uses them: Palettes set, Pictures copied, Sprites
// drawn at any point with every flag, sprites grabbed from a surface, rectangles copied, filled
// and framed anywhere.
//
// Input: 20 bytes of parameters (little-endian), then the stream the chunks are read from:
//   kinds (2 bits a chunk: Palette, Picture, Sprite), hotX and hotY requests, a drawing point,
//   a rectangle (x, y, w, h), a colour, then a byte of which surface the rectangle routines
//   take, and one spare.
#include <cstdint>
#include <vector>

#include "gfx/chunk.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "platform/headless/headless.h"
#include "sys/services.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

uint8_t surface[SCREEN_BYTES];

void no_memory() {} // a handler that returns: the readers then give null

// Drawn with every flag at the point of the input (the fuzzer finds the edges).
void use_sprite(Sprite* sprite, int16_t x, int16_t y) {
    for (int16_t flags = 0; flags < 4; ++flags) gfx_draw_to(x, y, sprite, surface, flags);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::start_machine(true);
    outOfMemoryHandler = no_memory;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Reader in{data, size};
    uint8_t kinds = in.byte();
    int16_t hotX = in.signed_word(), hotY = in.signed_word();
    int16_t x = in.signed_word(), y = in.signed_word();
    int16_t rx = in.signed_word(), ry = in.signed_word(), rw = in.signed_word(),
            rh = in.signed_word();
    uint8_t colour = in.byte();
    uint8_t onScreen = in.byte();
    in.byte();

    Stream* file = sys_open_bytes(in.data, in.size);
    for (int i = 0; i < 3 && !sys_feof(file); ++i) {
        switch ((kinds >> (2 * i)) & 3) {
        case 0: { // a Palette
            uint8_t* block = gfx_read_chunk(file);
            if (block && sys_block_size(block) == PALETTE_BYTES) {
                gfx_set_palette(block);
                uint8_t back[PALETTE_BYTES];
                gfx_get_palette(back);
            }
            sys_free(block);
            break;
        }
        case 1: { // a Picture
            uint8_t* block = gfx_read_chunk(file);
            if (block && sys_block_size(block) == SCREEN_BYTES) {
                gfx_copy_screen(block, surface);
                gfx_restore(block);
            }
            sys_free(block);
            break;
        }
        default: { // a Sprite
            Sprite* sprite = gfx_read_sprite(file, hotX, hotY);
            if (!sprite) break;
            if (sys_block_size(sprite) >= 8)
                FUZZ_REQUIRE(
                    (hotX >= 0 && sprite->hotX == hotX) ||
                    (hotX == -1 && sprite->hotX == sprite->width / 2) ||
                    (hotX <= -2 && sprite->hotX == static_cast<int16_t>(sprite->width - 1)));
            use_sprite(sprite, x, y);
            // Grabbed into the sprite read (it may not have the room) and into a new one.
            if (gfx_grab(rx, ry, rw, rh, sprite, surface) == sprite) use_sprite(sprite, x, y);
            Sprite* grabbed = gfx_grab(rx, ry, rw, rh, nullptr, surface);
            if (grabbed) {
                use_sprite(grabbed, x, y);
                sys_free(grabbed);
            }
            sys_free(sprite);
        }
        }
    }
    sys_fclose(file);

    Surface target = onScreen & 1 ? screen : backBuffer;
    gfx_copy_rect(rx, ry, rw, rh, surface, target);
    gfx_fill_rect(rx, ry, rw, rh, colour, target);
    gfx_frame_rect(rx, ry, rw, rh, colour, target);
    int16_t cx = rx, cy = ry, cw = rw, ch = rh;
    if (gfx_clip(cx, cy, cw, ch))
        FUZZ_REQUIRE(cx >= 0 && cy >= 0 && cw > 0 && ch > 0 && cx + cw <= SCREEN_WIDTH &&
                     cy + ch <= SCREEN_HEIGHT);
    return 0;
}
