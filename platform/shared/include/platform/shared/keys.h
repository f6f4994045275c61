// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard as the real backends see it: physical keys, named by their USB HID usage ids
// (the numbering SDL's scancodes follow; a browser names the same keys by KeyboardEvent.code),
// turned into BIOS key words, with the built-in Russian layout and its right-Ctrl switch.
//
// One table serves the window and the browser, so a key means the same in both.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

// Physical keys the backends and their tests name.
enum : int {
    KEY_USAGE_A = 4,
    KEY_USAGE_F = 9,
    KEY_USAGE_L = 15,
    KEY_USAGE_Q = 20,
    KEY_USAGE_Z = 29,
    KEY_USAGE_ENTER = 40,
    KEY_USAGE_SEMICOLON = 51,
    KEY_USAGE_GRAVE = 53,
    KEY_USAGE_SLASH = 56,
    KEY_USAGE_F1 = 58,
    KEY_USAGE_F11 = 68,
    KEY_USAGE_PAUSE = 72,
    KEY_USAGE_UP = 82,
    KEY_USAGE_KP_ENTER = 88,
    KEY_USAGE_KP_8 = 96,
    KEY_USAGE_CANCEL = 155,
    KEY_USAGE_LCTRL = 224,
    KEY_USAGE_RCTRL = 228,
};

// Modifier keys held, and the lock keys that are on, when a key goes down.
struct KeyMods {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps = false;
    bool num = false;
};

// The usage id of a key named as KeyboardEvent.code names it ("KeyF", "ArrowUp"), or -1.
int key_usage_from_code(std::string_view code);
// The KeyboardEvent.code name of a usage id, or "" for a key the table does not know.
std::string_view key_code_name(int usage);

// What a key press means for the game.
struct KeyPress {
    int word = -1;                 // the key word to queue, or -1 for none
    bool suppressText = false;     // the key was typed already: drop the text the system sends
    bool toggleFullscreen = false; // Alt+Enter: the window's, never the game's
};

// The keyboard's state between events: the alphabet the game asks for, the right-Ctrl switch,
// and what the system's layout was seen to type.
struct KeyboardState {
    PlatformAlphabet alphabet = PlatformAlphabet::System; // what the game asks for
    bool russian = false;        // the player's built-in ЙЦУКЕН, while the game asks for none
    bool turned = false;         // right Ctrl turned the game's alphabet over to the other
    bool systemCyrillic = false; // the system's layout put a Cyrillic letter on the last letter key
    bool rightCtrlAlone = false; // right Ctrl is down and no other key went down since
    bool suppressText = false;   // the last key press was typed already; drop its text
};

// The game asks for an alphabet; one it did not ask for before starts without the player's
// turn (the built-in switch of the menus and the name entry is kept for when it asks for none).
void key_set_alphabet(KeyboardState& state, PlatformAlphabet alphabet);
// The letters the keys give now: Russian or Latin by the key's place, or System.
PlatformAlphabet key_letters(const KeyboardState& state);
// Whether the letters the keys give now are Russian, as the window title and the page show it
// («РУС» or «LAT»); where the system's layout decides, as its last letter key was seen.
bool key_shows_russian(const KeyboardState& state);

// A key went down. layoutChar is the character (Unicode) the system's layout puts on the key
// now, or 0 where it is not known: it tells a Cyrillic layout from a Latin one (and Ctrl with a
// Latin letter types its control code wherever the layout puts the letter).
KeyPress key_down(KeyboardState& state, int usage, uint32_t layoutChar, KeyMods mods, bool repeat);
// A key went up; true when this switched the built-in layout (right Ctrl pressed and released
// on its own, as the DOS Russian keyboard drivers did).
bool key_up(KeyboardState& state, int usage);
// Text the system's layout typed (UTF-8); calls push with each key word it gives. Characters
// the code page has no code for, and control characters, are passed over.
template <class Push> void key_text(KeyboardState& state, std::string_view utf8, Push push);

// A key press as a browser reports it: KeyboardEvent.code names the physical key, .key what
// the system's layout made of it (one character, or a name such as "Enter", "Dead" or
// "Unidentified"). The same key words come out as from the window.
struct BrowserKeyPress {
    int word = -1;                 // the key word to queue, or -1 for none
    bool toggleFullscreen = false; // Alt+Enter
    bool keep = false; // the page keeps the key from the browser (it would scroll, leave the
                       // page, open the quick find); shortcuts with Ctrl, Alt or Meta and the
                       // function keys stay the browser's
};
// mods.num is not read: the key's value tells whether the keypad typed a digit or moved the
// cursor. With meta (the Command or Windows key) held the key is the system's alone.
BrowserKeyPress key_browser_down(KeyboardState& state, std::string_view code, std::string_view key,
                                 KeyMods mods, bool meta, bool repeat);

// The code page 866 character the built-in layout gives for the key, or -1.
int key_russian_char(int usage, KeyMods mods);
// The character the US QWERTY layout prints on a key, alone or with Shift, or -1.
int key_qwerty_char(int usage, bool shift);
// The character QWERTY gives for a key that has a Russian letter in ЙЦУКЕН, or -1.
int key_latin_char(int usage, KeyMods mods);
// Whether a character (Unicode) is a letter of the Cyrillic block (its signs and combining
// marks are not).
constexpr bool key_is_cyrillic_letter(uint32_t c) {
    return (c >= 0x400 && c <= 0x481) || (c >= 0x48A && c <= 0x4FF);
}
// The key word of a key that types no text (Enter, arrows, function keys, the keypad with
// Num Lock off), or -1.
int key_plain_word(int usage, KeyMods mods);

#include "platform/codepage.h"

template <class Push> void key_text(KeyboardState& state, std::string_view utf8, Push push) {
    if (state.suppressText) {
        state.suppressText = false;
        return;
    }
    while (!utf8.empty()) {
        uint32_t codepoint = 0;
        size_t len = utf8_decode(utf8.data(), utf8.size(), &codepoint);
        utf8.remove_prefix(len);
        int c = cp866_from_unicode(codepoint);
        if (c >= 0x20 && c != 0x7F) push(static_cast<uint16_t>(c));
    }
}
