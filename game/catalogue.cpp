// The picture catalogue and its readers.
#include "game/catalogue.h"

#include "gfx/palette.h"
#include "sys/services.h"

uint8_t* catalogue[CATALOGUE_SLOTS];

namespace {

enum class Kind { Palette, Picture, Sprite };
constexpr int16_t CENTRE = -1;
constexpr int16_t BOTTOM_RIGHT = -2;

// One chunk of a file: its kind, the slots it fills, its hotspot rule, and the slots that
// share its Sprite, filled right after it.
struct Entry {
    Kind kind;
    int firstSlot;
    int count;
    int16_t hotspot;
    int shared[2][2]; // pairs {slot, source slot}; slot 0 unused
};

constexpr Entry TITLE_FILE[] = {
    {Kind::Palette, 11, 1, 0, {}},
    {Kind::Picture, 0, 1, 0, {}},
    {Kind::Sprite, 5, 5, BOTTOM_RIGHT, {}},
    {Kind::Sprite, 58, 5, CENTRE, {}},
    {Kind::Sprite, 52, 5, CENTRE, {{57, 52}}},
    {Kind::Sprite, 12, 5, CENTRE, {}},
};

constexpr Entry GAME_FILE[] = {
    {Kind::Sprite, 38, 1, CENTRE, {}},
    {Kind::Sprite, 39, 1, CENTRE, {{40, 38}}},
    {Kind::Sprite, 41, 1, CENTRE, {{26, 38}}},
    {Kind::Sprite, 27, 1, CENTRE, {}},
    {Kind::Sprite, 28, 1, CENTRE, {}},
    {Kind::Sprite, 29, 1, CENTRE, {{30, 27}, {31, 38}}},
    {Kind::Sprite, 32, 3, CENTRE, {{35, 38}, {46, 38}}},
    {Kind::Sprite, 47, 5, CENTRE, {{2, 47}, {3, 48}}},
    {Kind::Sprite, 4, 1, CENTRE, {}},
    {Kind::Sprite, 63, 4, CENTRE, {}},
    {Kind::Sprite, 67, 6, CENTRE, {}},
    {Kind::Sprite, 22, 4, CENTRE, {}},
    {Kind::Sprite, 36, 2, CENTRE, {}},
    {Kind::Sprite, 42, 4, CENTRE, {}},
    {Kind::Sprite, 21, 1, CENTRE, {}},
    {Kind::Sprite, 20, 1, CENTRE, {}},
    {Kind::Sprite, 17, 1, CENTRE, {}},
    {Kind::Sprite, 18, 1, CENTRE, {}},
    {Kind::Sprite, 73, 1, CENTRE, {}},
    {Kind::Sprite, 74, 4, CENTRE, {}},
    {Kind::Picture, 10, 1, 0, {}},
};

// A chunk whose size does not fit its kind would be read beyond its block when it is used:
// such a file is damaged, as much as one that ends too early.
bool fits(Kind kind, uint8_t* block) {
    switch (kind) {
    case Kind::Palette:
        return sys_block_size(block) == PALETTE_BYTES;
    case Kind::Picture:
        return sys_block_size(block) == SCREEN_BYTES;
    case Kind::Sprite:
        return gfx_sprite_ok(reinterpret_cast<Sprite*>(block));
    }
    return false;
}

template <size_t N> void load_file(const char* name, const Entry (&entries)[N]) {
    char path[4096];
    Stream* file = sys_fopen(sys_data_path(name, path, sizeof path), "rb");
    // The abort says nothing of the cause: the file and the places searched are named first.
    if (!file) {
        sys_report_asset(name, nullptr);
        sys_abort();
    }

    for (const Entry& e : entries) {
        for (int i = 0; i < e.count; ++i) {
            uint8_t* block =
                e.kind == Kind::Sprite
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
            catalogue[e.firstSlot + i] = block;
        }
        for (auto& pair : e.shared)
            if (pair[0]) catalogue[pair[0]] = catalogue[pair[1]];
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
    load_file(TITLE_ASSET_FILE, TITLE_FILE);
}

void load_game_assets() {
    load_file(GAME_ASSET_FILE, GAME_FILE);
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
