// The picture catalogue: 78 slots filled from the two asset files, reached through named
// groups of slots, and the two readers that fill them.
#pragma once

#include <cstdint>

#include "gfx/chunk.h"
#include "gfx/display.h"

constexpr int CATALOGUE_SLOTS = 78;
// Each slot holds a loaded Palette, Picture or Sprite block, or null.
extern uint8_t* catalogue[CATALOGUE_SLOTS];

// A group of Sprite slots, indexed from 0 at its first slot.
template <int First, int Count> struct SpriteGroup {
    static constexpr int first = First;
    static constexpr int count = Count;
    const Sprite* operator[](int i) const {
        return reinterpret_cast<const Sprite*>(catalogue[First + i]);
    }
};
template <int Slot> struct SpriteSlot {
    static constexpr int slot = Slot;
    operator const Sprite*() const { return reinterpret_cast<const Sprite*>(catalogue[Slot]); }
};
template <int Slot> struct BlockSlot { // a Picture or a Palette
    static constexpr int slot = Slot;
    operator const uint8_t*() const { return catalogue[Slot]; }
};

inline constexpr BlockSlot<0> titleBackdrop{};
inline constexpr SpriteGroup<2, 3> reactionFrames{};
inline constexpr SpriteGroup<5, 5> panelFrames{};
inline constexpr BlockSlot<10> gameBackdrop{};
inline constexpr BlockSlot<11> titlePalette{};
inline constexpr SpriteGroup<12, 5> titlePages{};
inline constexpr SpriteSlot<17> questionBalloon{};
inline constexpr SpriteSlot<18> answerBalloon{};
inline constexpr SpriteSlot<20> foregroundLeft{};
inline constexpr SpriteSlot<21> foregroundRight{};
inline constexpr SpriteGroup<22, 4> doorFrames{};
inline constexpr SpriteGroup<26, 10> captureFrames{};
inline constexpr SpriteGroup<36, 2> captureExtraOverlay{};
inline constexpr SpriteGroup<38, 4> runnerFrames{};
inline constexpr SpriteGroup<42, 4> reactionOverlay{};
inline constexpr SpriteGroup<46, 6> captureExtraFrames{};
inline constexpr SpriteGroup<52, 5> gestureFrames{};
inline constexpr SpriteGroup<57, 6> idleFrames{};
inline constexpr SpriteGroup<63, 4> visitorWalkFrames{};
inline constexpr SpriteGroup<67, 6> visitorWaitFrames{};
inline constexpr SpriteSlot<73> scoreIcon{};
inline constexpr SpriteGroup<74, 4> paradeFrames{};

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
