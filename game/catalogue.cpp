// SPDX-License-Identifier: GPL-3.0-or-later
// The picture catalogue and its readers.
#include "game/catalogue.h"

#include "gfx/palette.h"
#include "sys/services.h"

uint8_t* catalogue[CATALOGUE_SLOTS];

namespace {

// A chunk whose size does not fit its kind would be read beyond its block when it is used:
// such a file is damaged, as much as one that ends too early.
bool fits(ChunkKind kind, uint8_t* block) {
    switch (kind) {
    case ChunkKind::PALETTE:
        return sys_block_size(block) == PALETTE_BYTES;
    case ChunkKind::PICTURE:
        return sys_block_size(block) == SCREEN_BYTES;
    case ChunkKind::SPRITE:
        return gfx_sprite_ok(reinterpret_cast<Sprite*>(block));
    }
    return false;
}

template <size_t N> void load_file(const char* name, const ChunkRun (&runs)[N]) {
    char path[4096];
    Stream* file = sys_fopen(sys_data_path(name, path, sizeof path), "rb");
    // The abort says nothing of the cause: the file and the places searched are named first.
    if (!file) {
        sys_report_asset(name, nullptr);
        sys_abort();
    }

    for (const ChunkRun& e : runs) {
        for (int i = 0; i < e.count; ++i) {
            uint8_t* block =
                e.kind == ChunkKind::SPRITE
                    ? reinterpret_cast<uint8_t*>(gfx_read_sprite(file, e.hotspot, e.hotspot))
                    : gfx_read_chunk(file);
            // A read that ran past the end stops the loading at once, with the same abort
            // the end-of-file test after the last chunk would give.
            if (!block || sys_ferror(file) || sys_feof(file) || !fits(e.kind, block)) {
                sys_free(block);
                sys_fclose(file);
                sys_report_asset(name, path);
                sys_abort();
            }
            catalogue[e.group[e.from + i]] = block;
        }
        for (const SharedSlot& share : e.shared)
            if (share.slot >= 0) catalogue[share.slot] = catalogue[share.source];
    }
    bool damaged = sys_ferror(file) || sys_feof(file);
    sys_fclose(file);
    if (damaged) {
        sys_report_asset(name, path);
        sys_abort();
    }
}

} // namespace

void load_title_assets() {
    load_file(TITLE_ASSET_FILE, TITLE_FILE_CHUNKS);
}

void load_game_assets() {
    load_file(GAME_ASSET_FILE, GAME_FILE_CHUNKS);
}

void release_title_pages() {
    for (int i = 0; i < titlePages.count; ++i) {
        sys_free(catalogue[titlePages.first + i]);
        catalogue[titlePages.first + i] = nullptr;
    }
}

void release_catalogue() {
    for (int i = 0; i < CATALOGUE_SLOTS; ++i) {
        uint8_t* block = catalogue[i];
        if (!block) continue;
        for (int j = i; j < CATALOGUE_SLOTS; ++j)
            if (catalogue[j] == block) catalogue[j] = nullptr;
        sys_free(block);
    }
}
