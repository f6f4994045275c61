// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon, composed from the game's own art: a visitor at the house door holding
// up a sign with a letter, as the game shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The size the window shows (compiled into the window backend).
constexpr int WINDOW_ICON_SIZE = 64;

// The icon at size x size pixels, 4 bytes a pixel (red, green, blue, alpha; 0 alpha outside
// the figures). Whole multiples of the drawn size keep its pixels sharp; smaller sizes average
// them.
std::vector<uint8_t> icon_rgba(int size);
// C++ source that defines the window icon's pixels (WINDOW_ICON_SIZE square, RGBA) as
// `extern const unsigned char windowIconRgba[]` and `extern const int windowIconSize`.
std::string icon_source(const std::vector<uint8_t>& rgba, int size);
