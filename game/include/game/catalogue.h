// SPDX-License-Identifier: GPL-3.0-or-later
// The picture catalogue: 78 slots filled from the two asset files, reached through named
// groups of slots, and the two readers that fill them.
#pragma once

#include <cstdint>

#include "game/catalogue_layout.h"
#include "gfx/chunk.h"
#include "gfx/display.h"

// Each slot holds a loaded Palette, Picture or Sprite block, or null.
extern uint8_t* catalogue[CATALOGUE_SLOTS];

// A group of Sprite slots, indexed from 0 at its first slot.
template <const CatalogueGroup& G> struct SpriteGroup {
    static constexpr int first = G.first;
    static constexpr int count = G.count;
    const Sprite* operator[](int i) const {
        return reinterpret_cast<const Sprite*>(catalogue[first + i]);
    }
};
template <const CatalogueGroup& G> struct SpriteSlot {
    static_assert(G.count == 1);
    static constexpr int slot = G.first;
    operator const Sprite*() const { return reinterpret_cast<const Sprite*>(catalogue[slot]); }
};
template <const CatalogueGroup& G> struct BlockSlot { // a Picture or a Palette
    static_assert(G.count == 1);
    static constexpr int slot = G.first;
    operator const uint8_t*() const { return catalogue[slot]; }
};

inline constexpr BlockSlot<layout::titleBackdrop> titleBackdrop{};
inline constexpr SpriteGroup<layout::reactionFrames> reactionFrames{};
inline constexpr SpriteGroup<layout::panelFrames> panelFrames{};
inline constexpr BlockSlot<layout::gameBackdrop> gameBackdrop{};
inline constexpr BlockSlot<layout::titlePalette> titlePalette{};
inline constexpr SpriteGroup<layout::titlePages> titlePages{};
inline constexpr SpriteSlot<layout::questionBalloon> questionBalloon{};
inline constexpr SpriteSlot<layout::answerBalloon> answerBalloon{};
inline constexpr SpriteSlot<layout::foregroundLeft> foregroundLeft{};
inline constexpr SpriteSlot<layout::foregroundRight> foregroundRight{};
inline constexpr SpriteGroup<layout::doorFrames> doorFrames{};
inline constexpr SpriteGroup<layout::captureFrames> captureFrames{};
inline constexpr SpriteGroup<layout::captureExtraOverlay> captureExtraOverlay{};
inline constexpr SpriteGroup<layout::runnerFrames> runnerFrames{};
inline constexpr SpriteGroup<layout::reactionOverlay> reactionOverlay{};
inline constexpr SpriteGroup<layout::captureExtraFrames> captureExtraFrames{};
inline constexpr SpriteGroup<layout::gestureFrames> gestureFrames{};
inline constexpr SpriteGroup<layout::idleFrames> idleFrames{};
inline constexpr SpriteGroup<layout::visitorWalkFrames> visitorWalkFrames{};
inline constexpr SpriteGroup<layout::visitorWaitFrames> visitorWaitFrames{};
inline constexpr SpriteSlot<layout::scoreIcon> scoreIcon{};
inline constexpr SpriteGroup<layout::paradeFrames> paradeFrames{};

// The two asset files, looked for through sys_data_path.
constexpr const char* TITLE_ASSET_FILE = "zarn1-h.pic";
constexpr const char* GAME_ASSET_FILE = "zarn1-1.pic";

// Reads "zarn1-h.pic": the palette, the title backdrop and the figures of the title, menu and
// results screens. A missing or damaged file is named on standard error with the places
// searched, and ends the program (the run-time abort).
void load_title_assets();
// Reads "zarn1-1.pic": the game scene.
void load_game_assets();
// Releases the five title pages once the title is over.
void release_title_pages();
// Releases every loaded object and empties all slots (the next run of the program starts
// afresh; used where one process runs the program more than once).
void release_catalogue();
