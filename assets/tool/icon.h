// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon: the hedgehog guest holding up its sign with a letter, drawn pixel by
// pixel in the game's palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The size the window shows (compiled into the window backend).
constexpr int WINDOW_ICON_SIZE = 64;

// The icon at size x size pixels, 4 bytes a pixel (red, green, blue, alpha; 0 alpha outside
// the figures). The 16, 22, 24 and 32 pixel icons are drawn of their own; a larger size must be
// a whole multiple of one of them, whose pixels it repeats (48 of 24, 64 and up of 32).
std::vector<uint8_t> icon_rgba(int size);
// C++ source that defines the window icon's pixels (WINDOW_ICON_SIZE square, RGBA) as
// `extern const unsigned char windowIconRgba[]` and `extern const int windowIconSize`.
std::string icon_source(const std::vector<uint8_t>& rgba, int size);
