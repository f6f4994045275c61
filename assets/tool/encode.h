// SPDX-License-Identifier: GPL-3.0-or-later
// The chunk encoder: the inverse of the game's chunk reader.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/tool/art.h"

// Run-length codes bytes: a byte below 192 stands for itself, a run code (192 + n - 1) and a
// value byte stand for n copies (1..64). Bytes of 192 and above always go as runs.
std::vector<uint8_t> rle_encode(const std::vector<uint8_t>& bytes);
// The whole chunk: the two header words and the data, coded when that is shorter, raw
// otherwise (coded data exactly as long as the item would be read as raw, so it goes raw).
std::vector<uint8_t> encode_chunk(const std::vector<uint8_t>& item);
// The unpacked form of a Sprite: width, height, a zero hotspot, then the pixels.
std::vector<uint8_t> sprite_bytes(const Image& image);
