// SPDX-License-Identifier: GPL-3.0-or-later
// contact-sheet: every chunk of both built asset files on one PNG, labelled by slot and name.
//
//   contact-sheet DATA_DIR OUT.png
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "assets/tool/sheet.h"
#include "game/catalogue.h"
#include "platform/headless/headless.h"
#include "platform/png/png_write.h"

namespace {

// The name of every slot, groups indexed from their first slot.
std::map<int, std::string> slot_names() {
    // Slots 1 and 19 get no name here, neither singly nor from a group below.
    std::map<int, std::string> names{{0, "titleBackdrop"},    {10, "gameBackdrop"},
                                     {11, "titlePalette"},    {17, "questionBalloon"},
                                     {18, "answerBalloon"},   {20, "foregroundLeft"},
                                     {21, "foregroundRight"}, {73, "scoreIcon"}};
    // Group "panelFrames" with first 5 and count 5 names slots 5 to 9 as panelFrames[0] to
    // panelFrames[4]. A range that overlapped another would silently replace its names.
    auto group = [&](const char* name, int first, int count) {
        for (int i = 0; i < count; ++i)
            names[first + i] = std::string(name) + "[" + std::to_string(i) + "]";
    };
    group("reactionFrames", 2, 3);
    group("panelFrames", 5, 5);
    group("titlePages", 12, 5);
    group("doorFrames", 22, 4);
    group("captureFrames", 26, 10);
    group("captureExtraOverlay", 36, 2);
    group("runnerFrames", 38, 4);
    group("reactionOverlay", 42, 4);
    group("captureExtraFrames", 46, 6);
    group("gestureFrames", 52, 5);
    group("idleFrames", 57, 6);
    group("visitorWalkFrames", 63, 4);
    group("visitorWaitFrames", 67, 6);
    group("paradeFrames", 74, 4);
    return names;
}

// Copies width * height bytes, one per pixel, so the picture no longer depends on the loaded
// sprite.
Image sprite_image(const Sprite* s) {
    Image img(s->width, s->height);
    const uint8_t* px = sprite_pixels(s);
    img.px.assign(px, px + s->width * s->height);
    return img;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contact-sheet DATA_DIR OUT.png\n");
        return 2;
    }
    // Made absolute before the chdir below, or a relative OUT.png would end up inside DATA_DIR.
    std::string out = std::filesystem::absolute(argv[2]).string();
    if (chdir(argv[1]) != 0) return 2;
    // Must come before the loaders: an exit they request then arrives as HeadlessExit in the catch
    // below, where the folder can be reported.
    headless_set_exit_throws(true);
    try {
        load_title_assets();
        load_game_assets();
    } catch (const HeadlessExit& e) {
        std::fprintf(stderr, "contact-sheet: the asset files in %s are damaged\n", argv[1]);
        return 1;
    }
    std::map<int, std::string> names = slot_names();
    std::vector<SheetItem> items;
    // Slots that hold a Sprite loaded for another slot: they are named on its label instead of
    // repeating the picture.
    const std::set<int> shared{2, 3, 26, 30, 31, 35, 40, 46, 57};
    for (int slot = 0; slot < CATALOGUE_SLOTS; ++slot) {
        // Each slot in shared has to hold the same pointer as some slot outside it, or it appears
        // on no label.
        if (!catalogue[slot] || shared.count(slot)) continue;
        // A slot without a name gets an empty one from the map, so its label is just the number
        // and a space.
        std::string label = std::to_string(slot) + " " + names[slot];
        // Compares pointers, not pictures. If slot 26 pointed where slot 22 does, the label would
        // read "22 doorFrames[0] =26".
        for (int other : shared)
            if (catalogue[other] == catalogue[slot]) label += " =" + std::to_string(other);
        if (slot == titlePalette.slot) {
            items.push_back({label, palette_swatch(), true});
        } else if (slot == titleBackdrop.slot || slot == gameBackdrop.slot) {
            // A backdrop is read as bare pixels, 320 * 200 = 64000 bytes with no Sprite header in
            // front.
            Image pic(320, 200);
            pic.px.assign(catalogue[slot], catalogue[slot] + 64000);
            items.push_back({label, pic, true});
        } else {
            items.push_back(
                {label, sprite_image(reinterpret_cast<const Sprite*>(catalogue[slot])), false});
        }
    }
    Image sheet = make_sheet(items, 2, 960);
    // The sheet holds palette indices, so every picture on it, the game's included, is shown in
    // the title palette's colours.
    if (!png_write_indexed(out.c_str(), sheet.px.data(), sheet.w, sheet.h, titlePalette)) return 1;
    std::printf("%s: %zu items\n", out.c_str(), items.size());
    return 0;
}
