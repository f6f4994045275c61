// SPDX-License-Identifier: GPL-3.0-or-later
// The display and its surfaces.
#include "gfx/display.h"

#include <cstring>

#include "gfx/cp866.h"
#include "platform/platform.h"
#include "sys/hooks.h"
#include "sys/services.h"

// The kit's surfaces are the platform's display memory, byte for byte.
static_assert(SCREEN_WIDTH == PLATFORM_WIDTH && SCREEN_HEIGHT == PLATFORM_HEIGHT &&
              SCREEN_BYTES == PLATFORM_PIXELS);

// Sets up graphics mode and the two surfaces: frames are composed in backBuffer and gfx_present
// copies them to screen. gfx_open comes first, since backBuffer is null until then; without a
// block of its own it aliases screen, so drawing shows at once and gfx_present has nothing to
// copy. gfx_close clears the display, leaves graphics mode and frees the block.
Surface screen = platform_display();
void (*outOfMemoryHandler)() = gfx_out_of_memory;
int16_t cpuLevel = -1;

int16_t gfx_open(int16_t withBackBuffer) {
    platform_set_graphics_mode(true);
    gfx_hook_dos();
    gfx_detect_cpu();
    backBuffer = screen;
    if (withBackBuffer == 0) return 0;
    auto* block = static_cast<uint8_t*>(sys_alloc(SCREEN_BYTES));
    if (block) {
        backBuffer = block;
        return 0;
    }
    gfx_memory_ran_out();
    return 1;
}

void gfx_close() {
    gfx_copy_screen(noPicture, screen);
    platform_set_graphics_mode(false);
    if (backBuffer && backBuffer != screen) sys_free(backBuffer);
    // The block is gone; keeping the stale pointer would invite a second release.
    if (backBuffer != screen) backBuffer = nullptr;
}

void gfx_detect_cpu() {
    // A result of 0 is final; -1 and 1 both lead to a test.
    if (cpuLevel == 0) return;
    cpuLevel = platform_cpu_is_8086() ? 0 : 1;
}

void gfx_copy_screen(Picture source, Surface destination) {
    platform_mask_interrupts();
    if (source)
        std::memmove(destination, source, SCREEN_BYTES);
    else
        std::memset(destination, 0, SCREEN_BYTES);
    platform_unmask_interrupts();
}

void gfx_restore(Picture picture) {
    gfx_copy_screen(picture, backBuffer);
}

void gfx_present() {
    if (backBuffer != screen) gfx_copy_screen(backBuffer, screen);
}

void gfx_wait_retrace() {
    platform_wait_retrace();
}

// The page's build sees which calls can reach the program's end (which there is a wait that
// never ends) only through direct calls: it leaves calls through pointers out of its count, so
// the usual handler is called by name.
void gfx_memory_ran_out() {
    if (outOfMemoryHandler == gfx_out_of_memory)
        gfx_out_of_memory();
    else
        outOfMemoryHandler();
}

void gfx_out_of_memory() {
    gfx_close();
    sys_console_line(cp866("Ошибка выделения памяти."));
    sys_exit(3);
}
