// SPDX-License-Identifier: GPL-3.0-or-later
// The alphabet the game asks the keys for: the letter printed on a key in that alphabet,
// whatever the system's layout gives; the player's right Ctrl turning it over; what the window
// title and the page show. Keys come as a browser reports them (KeyboardEvent.code and .key),
// which is the window's key and its layout's character in one.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/shared/keys.h"

namespace {

using A = PlatformAlphabet;

struct Mods {
    bool shift = false, ctrl = false, caps = false;
};

int down(KeyboardState& state, const char* code, const char* key, Mods m = {}) {
    KeyMods mods;
    mods.shift = m.shift;
    mods.ctrl = m.ctrl;
    mods.caps = m.caps;
    return key_browser_down(state, code, key, mods, false, false).word;
}

void right_ctrl(KeyboardState& state) {
    KeyMods ctrl;
    ctrl.ctrl = true;
    key_browser_down(state, "ControlRight", "Control", ctrl, false, false);
    key_up(state, KEY_USAGE_RCTRL);
}

struct Case {
    A alphabet;
    bool turned; // right Ctrl pressed once in the game
    const char* code;
    const char* key; // what the system's layout makes of the key
    Mods mods;
    int word;
    const char* what;
};

TEST(AlphabetKeys, LettersFollowTheAlphabetAskedFor) {
    const Case cases[] = {
        {A::Russian, false, "KeyF", "f", {}, 0xA0, "Latin layout in a Russian game: а on F"},
        {A::Russian, false, "KeyF", "F", {.shift = true}, 0x80, "Shift: А"},
        {A::Russian, false, "KeyF", "F", {.caps = true}, 0x80, "Caps Lock: А"},
        {A::Russian, false, "KeyZ", "z", {}, 0xEF, "я"},
        {A::Russian, false, "Semicolon", ";", {}, 0xA6, "ж, where QWERTY has no letter"},
        {A::Russian, false, "BracketRight", "]", {}, 0xEA, "ъ"},
        {A::Russian, false, "Comma", ",", {}, 0xA1, "б"},
        {A::Russian, false, "Period", ".", {}, 0xEE, "ю"},
        {A::Russian, false, "KeyQ", "a", {}, 0xA9, "AZERTY: the letter at the key's place, й"},
        {A::Russian, false, "KeyF", "а", {}, 0xA0, "Russian layout: as it types, once"},
        {A::Russian, false, "BracketRight", "ї", {}, 0xF5, "a Cyrillic layout's own letter"},
        {A::Russian, false, "Digit2", "@", {.shift = true}, '@', "a symbol stays the system's"},
        {A::Russian, false, "KeyF", "f", {.ctrl = true}, 0x06, "Ctrl still gives codes"},
        {A::Latin, false, "KeyA", "ф", {}, 'a', "Russian layout in a Latin game: a on A"},
        {A::Latin, false, "KeyA", "Ф", {.shift = true}, 'A', "Shift: A"},
        {A::Latin, false, "KeyA", "Ф", {.caps = true}, 'A', "Caps Lock: A"},
        {A::Latin, false, "KeyC", "с", {}, 'c', "the Cyrillic с that looks like c"},
        {A::Latin, false, "KeyZ", "я", {}, 'z', "z"},
        {A::Latin, false, "Semicolon", "ж", {}, ';', "QWERTY's character on ж's key"},
        {A::Latin, false, "Comma", "Б", {.shift = true}, '<', "and shifted"},
        {A::Latin, false, "Backquote", "ё", {}, '`', "the key of ё"},
        {A::Latin, false, "Slash", ".", {}, '.', "not a letter: the system's"},
        {A::Latin, false, "KeyQ", "a", {}, 'a', "AZERTY gives its own letters"},
        {A::Latin, false, "KeyS", "o", {}, 'o', "and Dvorak"},
        {A::Latin, false, "KeyF", "f", {}, 'f', "QWERTY as it types"},
        {A::Latin, false, "KeyA", "ф", {.ctrl = true}, 0x01, "Ctrl on a Russian layout"},
        {A::System, false, "KeyF", "а", {}, 0xA0, "symbols, menus, names: the system's а"},
        {A::System, false, "KeyF", "f", {}, 'f', "and its f"},
        {A::System, false, "Semicolon", ";", {}, ';', "and its ;"},
        {A::Russian, true, "KeyF", "а", {}, 'f', "turned over: Latin in a Russian game"},
        {A::Russian, true, "KeyF", "f", {}, 'f', "from either layout"},
        {A::Latin, true, "KeyA", "a", {}, 0xE4, "turned over: Russian in a Latin game, ф"},
        {A::Latin, true, "KeyA", "ф", {}, 0xE4, "from either layout"},
    };
    for (const Case& c : cases) {
        KeyboardState state;
        key_set_alphabet(state, c.alphabet);
        if (c.turned) right_ctrl(state);
        EXPECT_EQ(down(state, c.code, c.key, c.mods), c.word) << c.what;
    }
}

TEST(AlphabetKeys, WindowKeysGiveTheLetterOnTheKeyOnceWithoutItsText) {
    // The window's path: the key with its layout's character, then the text the layout sends.
    KeyboardState state;
    key_set_alphabet(state, A::Latin);
    KeyPress press = key_down(state, KEY_USAGE_A, u'ф', KeyMods{}, false);
    EXPECT_EQ(press.word, 'a');
    int texts = 0;
    key_text(state, "ф", [&](uint16_t) { ++texts; });
    EXPECT_EQ(texts, 0) << "the layout's own text is dropped";
    // A layout character not known (0) in a Latin game: the text counts as it comes.
    press = key_down(state, KEY_USAGE_A, 0, KeyMods{}, false);
    EXPECT_EQ(press.word, -1);
    key_set_alphabet(state, A::Russian);
    press = key_down(state, KEY_USAGE_F, 'f', KeyMods{}, false);
    EXPECT_EQ(press.word, 0xA0);
    press = key_down(state, KEY_USAGE_F, u'а', KeyMods{}, false);
    EXPECT_EQ(press.word, -1) << "a Russian layout's own letter comes as its text";
}

TEST(AlphabetKeys, TheTitleShowsTheLettersTheKeysGive) {
    KeyboardState state;
    EXPECT_FALSE(key_shows_russian(state));
    // Where the system's layout decides: as its last letter was.
    down(state, "KeyF", "а");
    EXPECT_TRUE(key_shows_russian(state));
    down(state, "Digit1", "1");
    EXPECT_TRUE(key_shows_russian(state)) << "a digit tells nothing";
    down(state, "KeyF", "f");
    EXPECT_FALSE(key_shows_russian(state));
    // A game asks: its alphabet, whatever the layout; right Ctrl turns it over.
    key_set_alphabet(state, A::Russian);
    EXPECT_TRUE(key_shows_russian(state));
    right_ctrl(state);
    EXPECT_FALSE(key_shows_russian(state));
    EXPECT_EQ(key_letters(state), A::Latin);
    right_ctrl(state);
    EXPECT_TRUE(key_shows_russian(state));
    down(state, "KeyF", "а");
    key_set_alphabet(state, A::Latin);
    EXPECT_FALSE(key_shows_russian(state)) << "a Latin game on a Russian layout shows LAT";
}

TEST(AlphabetKeys, ThePlayersTurnLastsOneGameAndTheBuiltInLayoutOutlastsIt) {
    KeyboardState state;
    right_ctrl(state); // the built-in ЙЦУКЕН, for a Russian name on a Latin layout
    ASSERT_EQ(key_letters(state), A::Russian);
    key_set_alphabet(state, A::Latin);
    EXPECT_EQ(down(state, "KeyF", "f"), 'f') << "the game's alphabet, not the menus' switch";
    right_ctrl(state);
    EXPECT_EQ(down(state, "KeyF", "f"), 0xA0);
    key_set_alphabet(state, A::System);
    EXPECT_EQ(down(state, "KeyF", "f"), 0xA0) << "the built-in layout is back for the name";
    key_set_alphabet(state, A::Latin);
    EXPECT_EQ(down(state, "KeyF", "f"), 'f') << "the next game starts unturned";
    key_set_alphabet(state, A::Latin);
    right_ctrl(state);
    key_set_alphabet(state, A::Latin);
    EXPECT_EQ(key_letters(state), A::Russian) << "asking again for the same keeps the turn";
}

} // namespace
