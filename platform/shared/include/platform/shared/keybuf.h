// SPDX-License-Identifier: GPL-3.0-or-later
// The BIOS-style type-ahead buffer every backend keeps its key words in.
#pragma once

#include <cstdint>

// 15 key words deep (PLATFORM_KEY_BUFFER); a key typed into a full buffer is lost, as the
// BIOS beeped and dropped it.
bool keybuf_push(uint16_t word);
bool keybuf_peek(uint16_t* word);
bool keybuf_pop(uint16_t* word);
void keybuf_clear();
