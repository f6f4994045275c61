// SPDX-License-Identifier: GPL-3.0-or-later
// The items of the two asset files in the order the game reads them, named after the
// catalogue's groups: one item a chunk.
#pragma once

#include <string>
#include <vector>

#include "game/catalogue_layout.h"

struct AssetItem {
    std::string name;
    ChunkKind kind;
};

template <size_t N> std::vector<AssetItem> file_items(const ChunkRun (&runs)[N]) {
    std::vector<AssetItem> items;
    for (const ChunkRun& run : runs)
        for (int i = run.from; i < run.from + run.count; ++i) {
            std::string name(run.group.name);
            if (run.group.count > 1) name += std::to_string(i);
            items.push_back({name, run.kind});
        }
    return items;
}

inline std::vector<AssetItem> title_file_items() {
    return file_items(TITLE_FILE_CHUNKS);
}

inline std::vector<AssetItem> game_file_items() {
    return file_items(GAME_FILE_CHUNKS);
}
