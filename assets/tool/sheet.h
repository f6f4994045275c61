// SPDX-License-Identifier: GPL-3.0-or-later
// A contact sheet: items laid out in rows, each labelled, transparency shown as a checker.
#pragma once

#include <string>
#include <vector>

#include "assets/tool/art.h"

struct SheetItem {
    std::string label;
    Image image;
    bool opaque; // a Picture or a Palette swatch: colour 0 drawn as it is
};

// Lays the items out sheet_width pixels wide (wider when an item needs it); sprites are scaled
// by sprite_scale. Labels are drawn with the game's font in colour 15.
Image make_sheet(const std::vector<SheetItem>& items, int sprite_scale, int sheet_width = 640);
// A 256-colour swatch of a palette: 16 x 16 squares of 8 pixels, index 0 at the top left.
Image palette_swatch();
