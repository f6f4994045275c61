// The items of the two asset files in the order the game reads them.
#pragma once

#include <string>
#include <vector>

enum class ItemKind { Palette, Picture, Sprite };
struct AssetItem {
    std::string name;
    ItemKind kind;
};

inline std::vector<AssetItem> title_file_items() {
    std::vector<AssetItem> items{{"titlePalette", ItemKind::Palette},
                                 {"titleBackdrop", ItemKind::Picture}};
    auto group = [&](const std::string& name, int first, int last) {
        for (int i = first; i <= last; ++i)
            items.push_back({name + std::to_string(i), ItemKind::Sprite});
    };
    group("panelFrames", 0, 4);
    group("idleFrames", 1, 5);
    group("gestureFrames", 0, 4);
    group("titlePages", 0, 4);
    return items;
}

inline std::vector<AssetItem> game_file_items() {
    std::vector<AssetItem> items;
    auto one = [&](const std::string& name) { items.push_back({name, ItemKind::Sprite}); };
    auto group = [&](const std::string& name, int first, int last) {
        for (int i = first; i <= last; ++i) one(name + std::to_string(i));
    };
    one("runnerFrames0");
    one("runnerFrames1");
    one("runnerFrames3");
    group("captureFrames", 1, 3);
    group("captureFrames", 6, 8);
    group("captureExtraFrames", 1, 5);
    one("reactionFrames2");
    group("visitorWalkFrames", 0, 3);
    group("visitorWaitFrames", 0, 5);
    group("doorFrames", 0, 3);
    group("captureExtraOverlay", 0, 1);
    group("reactionOverlay", 0, 3);
    one("foregroundRight");
    one("foregroundLeft");
    one("questionBalloon");
    one("answerBalloon");
    one("scoreIcon");
    group("paradeFrames", 0, 3);
    items.push_back({"gameBackdrop", ItemKind::Picture});
    return items;
}
