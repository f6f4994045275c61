// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard input over the type-ahead buffer, and the key codes the screens test.
#pragma once

#include <cstdint>

// Key values: the character code alone (1..255) when the key has one, the whole key word
// (scan code x 256) when not, -1 for Ctrl+Break, and 0 (kbd_peek only) when no key waits.
void kbd_flush();
int16_t kbd_peek();
int16_t kbd_read();

// Which letters the letter keys give: the system's keyboard layout's (System), or the Russian
// or Latin letter printed on the key, whatever the system's layout is.
enum class KbdAlphabet : uint8_t { System, Russian, Latin };
void kbd_set_alphabet(KbdAlphabet alphabet);

constexpr uint8_t KEY_BACKSPACE = 0x08;
constexpr uint8_t KEY_ENTER = 0x0D;
constexpr uint8_t KEY_ESC = 0x1B;

// "Д", "д", "L", "l": the keys marked Д in either mode of a Russian keyboard.
bool kbd_is_yes(uint8_t code);
// "Н", "н", "Y", "y": the keys marked Н.
bool kbd_is_no(uint8_t code);
