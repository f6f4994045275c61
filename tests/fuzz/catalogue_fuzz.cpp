// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the catalogue loaders over whole asset files of any bytes (the title file and
// the game file), with allocations failing at any point; then everything loaded is used as the
// screens use it (the Palette set, the Pictures restored, every Sprite drawn) and released as
// the program releases it (the title pages, then the whole catalogue with its shared slots).
//
// Input: the title file, the game file, then 5 bytes: the title file's length (32 bits,
// little-endian; cut to what there is) and the allocation after which every allocation fails
// (255: none).
#include <cstdint>
#include <cstdio>

#include "game/catalogue.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/palette.h"
#include "platform/headless/headless.h"
#include "sys/services.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/heap/failing_heap.h"

namespace {

fuzzing::ScratchFolder* folder;

void no_memory() {} // a handler that returns: the loaders then end with the abort

void write_file(const char* name, const uint8_t* bytes, size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f || std::fwrite(bytes, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

void use_catalogue() {
    if (titlePalette && sys_block_size(titlePalette) == PALETTE_BYTES)
        gfx_set_palette(titlePalette);
    for (const uint8_t* picture :
         {static_cast<const uint8_t*>(titleBackdrop), static_cast<const uint8_t*>(gameBackdrop)})
        if (picture) gfx_restore(picture);
    for (int slot = 0; slot < CATALOGUE_SLOTS; ++slot) {
        if (slot == titleBackdrop.slot || slot == gameBackdrop.slot || slot == titlePalette.slot)
            continue;
        auto* sprite = reinterpret_cast<const Sprite*>(catalogue[slot]);
        if (!sprite) continue;
        FUZZ_REQUIRE(gfx_sprite_ok(sprite)); // the loaders let no other in
        gfx_draw(160, 100, sprite, slot & 3);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::start_machine(true);
    outOfMemoryHandler = no_memory;
    static fuzzing::ScratchFolder scratch("catalogue");
    folder = &scratch;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t* tail = data + size - 5;
    size_t files = size - 5;
    size_t titleSize = static_cast<size_t>(tail[0] | tail[1] << 8 | tail[2] << 16) |
                       static_cast<size_t>(tail[3]) << 24;
    if (titleSize > files) titleSize = files;
    folder->enter();
    write_file(TITLE_ASSET_FILE, data, titleSize);
    write_file(GAME_ASSET_FILE, data + titleSize, files - titleSize);

    sys_fail_allocations_after(tail[4] == 255 ? -1 : tail[4]);
    bool title = fuzzing::runs_through(load_title_assets);
    bool game = title && fuzzing::runs_through(load_game_assets);
    sys_fail_allocations_after(-1);
    folder->leave();
    if (game) FUZZ_REQUIRE(runnerFrames[2] == runnerFrames[0] && idleFrames[0] == gestureFrames[0]);
    use_catalogue();
    if (title) release_title_pages();
    release_catalogue();
    for (uint8_t* slot : catalogue) FUZZ_REQUIRE(slot == nullptr);
    return 0;
}
