// SPDX-License-Identifier: GPL-3.0-or-later
// The picture catalogue's layout, the one place it is written down: the named groups of slots,
// and the chunks of each asset file in their order, with the slots they fill, their hotspot
// rule and the slots that share them. The catalogue, its loader and the asset tool all read it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

constexpr int CATALOGUE_SLOTS = 78;

// A run of slots under one name; a chunk's item is called name + index (no index for a group of
// one).
struct CatalogueGroup {
    std::string_view name;
    int first;
    int count;
    constexpr int operator[](int i) const { return first + i; }
};

namespace layout {
inline constexpr CatalogueGroup titleBackdrop{"titleBackdrop", 0, 1};
inline constexpr CatalogueGroup reactionFrames{"reactionFrames", 2, 3};
inline constexpr CatalogueGroup panelFrames{"panelFrames", 5, 5};
inline constexpr CatalogueGroup gameBackdrop{"gameBackdrop", 10, 1};
inline constexpr CatalogueGroup titlePalette{"titlePalette", 11, 1};
inline constexpr CatalogueGroup titlePages{"titlePages", 12, 5};
inline constexpr CatalogueGroup questionBalloon{"questionBalloon", 17, 1};
inline constexpr CatalogueGroup answerBalloon{"answerBalloon", 18, 1};
inline constexpr CatalogueGroup foregroundLeft{"foregroundLeft", 20, 1};
inline constexpr CatalogueGroup foregroundRight{"foregroundRight", 21, 1};
inline constexpr CatalogueGroup doorFrames{"doorFrames", 22, 4};
inline constexpr CatalogueGroup captureFrames{"captureFrames", 26, 10};
inline constexpr CatalogueGroup captureExtraOverlay{"captureExtraOverlay", 36, 2};
inline constexpr CatalogueGroup runnerFrames{"runnerFrames", 38, 4};
inline constexpr CatalogueGroup reactionOverlay{"reactionOverlay", 42, 4};
inline constexpr CatalogueGroup captureExtraFrames{"captureExtraFrames", 46, 6};
inline constexpr CatalogueGroup gestureFrames{"gestureFrames", 52, 5};
inline constexpr CatalogueGroup idleFrames{"idleFrames", 57, 6};
inline constexpr CatalogueGroup visitorWalkFrames{"visitorWalkFrames", 63, 4};
inline constexpr CatalogueGroup visitorWaitFrames{"visitorWaitFrames", 67, 6};
inline constexpr CatalogueGroup scoreIcon{"scoreIcon", 73, 1};
inline constexpr CatalogueGroup paradeFrames{"paradeFrames", 74, 4};
} // namespace layout

enum class ChunkKind { PALETTE, PICTURE, SPRITE };
// Where a Sprite's hotspot goes when it is read.
constexpr int16_t HOTSPOT_CENTRE = -1;
constexpr int16_t HOTSPOT_BOTTOM_RIGHT = -2;

// A slot that holds the same Sprite as another one, filled once that one is.
struct SharedSlot {
    int slot = -1; // -1: none
    int source = -1;
};

// count chunks of one kind, read into group[from] .. group[from + count - 1].
struct ChunkRun {
    CatalogueGroup group;
    int from;
    int count;
    ChunkKind kind;
    int16_t hotspot = HOTSPOT_CENTRE;
    std::array<SharedSlot, 2> shared{};
};

// "zarn1-h.pic": the palette, the title backdrop and the figures of the title, menu and
// results screens.
inline constexpr ChunkRun TITLE_FILE_CHUNKS[] = {
    {layout::titlePalette, 0, 1, ChunkKind::PALETTE},
    {layout::titleBackdrop, 0, 1, ChunkKind::PICTURE},
    {layout::panelFrames, 0, 5, ChunkKind::SPRITE, HOTSPOT_BOTTOM_RIGHT},
    {layout::idleFrames, 1, 5, ChunkKind::SPRITE},
    {layout::gestureFrames,
     0,
     5,
     ChunkKind::SPRITE,
     HOTSPOT_CENTRE,
     {{{layout::idleFrames[0], layout::gestureFrames[0]}}}},
    {layout::titlePages, 0, 5, ChunkKind::SPRITE},
};

// "zarn1-1.pic": the game scene.
inline constexpr ChunkRun GAME_FILE_CHUNKS[] = {
    {layout::runnerFrames, 0, 1, ChunkKind::SPRITE},
    {layout::runnerFrames,
     1,
     1,
     ChunkKind::SPRITE,
     HOTSPOT_CENTRE,
     {{{layout::runnerFrames[2], layout::runnerFrames[0]}}}},
    {layout::runnerFrames,
     3,
     1,
     ChunkKind::SPRITE,
     HOTSPOT_CENTRE,
     {{{layout::captureFrames[0], layout::runnerFrames[0]}}}},
    {layout::captureFrames, 1, 1, ChunkKind::SPRITE},
    {layout::captureFrames, 2, 1, ChunkKind::SPRITE},
    {layout::captureFrames,
     3,
     1,
     ChunkKind::SPRITE,
     HOTSPOT_CENTRE,
     {{{layout::captureFrames[4], layout::captureFrames[1]},
       {layout::captureFrames[5], layout::runnerFrames[0]}}}},
    {layout::captureFrames,
     6,
     3,
     ChunkKind::SPRITE,
     HOTSPOT_CENTRE,
     {{{layout::captureFrames[9], layout::runnerFrames[0]},
       {layout::captureExtraFrames[0], layout::runnerFrames[0]}}}},
    {layout::captureExtraFrames,
     1,
     5,
     ChunkKind::SPRITE,
     HOTSPOT_CENTRE,
     {{{layout::reactionFrames[0], layout::captureExtraFrames[1]},
       {layout::reactionFrames[1], layout::captureExtraFrames[2]}}}},
    {layout::reactionFrames, 2, 1, ChunkKind::SPRITE},
    {layout::visitorWalkFrames, 0, 4, ChunkKind::SPRITE},
    {layout::visitorWaitFrames, 0, 6, ChunkKind::SPRITE},
    {layout::doorFrames, 0, 4, ChunkKind::SPRITE},
    {layout::captureExtraOverlay, 0, 2, ChunkKind::SPRITE},
    {layout::reactionOverlay, 0, 4, ChunkKind::SPRITE},
    {layout::foregroundRight, 0, 1, ChunkKind::SPRITE},
    {layout::foregroundLeft, 0, 1, ChunkKind::SPRITE},
    {layout::questionBalloon, 0, 1, ChunkKind::SPRITE},
    {layout::answerBalloon, 0, 1, ChunkKind::SPRITE},
    {layout::scoreIcon, 0, 1, ChunkKind::SPRITE},
    {layout::paradeFrames, 0, 4, ChunkKind::SPRITE},
    {layout::gameBackdrop, 0, 1, ChunkKind::PICTURE},
};
