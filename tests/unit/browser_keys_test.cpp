// SPDX-License-Identifier: GPL-3.0-or-later
// Key presses as a browser reports them (KeyboardEvent.code and .key) turned into key words by
// the keyboard table the window shares, and which keys the page keeps from the browser.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/platform.h"
#include "platform/shared/keys.h"

namespace {

// Modifier flags as an aggregate, so a table row names just the keys held, as in {.shift = true},
// and the rest stay false. KeyMods is never given meta here: down() hands it on as an argument of
// its own.
struct Mods {
    bool shift = false, ctrl = false, alt = false, caps = false, meta = false;
};

// Sends one fresh, non-repeated press through the browser's path and returns the whole answer, so
// a test can check the word, keep and toggleFullscreen. The state comes by reference: what one
// press leaves in it is seen by the next.
BrowserKeyPress down(KeyboardState& state, const char* code, const char* key, Mods m = {}) {
    KeyMods mods;
    mods.shift = m.shift;
    mods.ctrl = m.ctrl;
    mods.alt = m.alt;
    mods.caps = m.caps;
    return key_browser_down(state, code, key, mods, m.meta, false);
}

// Right Ctrl pressed and released on its own, as the browser sends it.
void switch_layout(KeyboardState& state) {
    // The event of a Ctrl key reports Ctrl itself as held, hence the flag. The release has to
    // follow, because the switch is decided there: a press alone leaves the layout as it was.
    down(state, "ControlRight", "Control", {.ctrl = true});
    key_up(state, key_usage_from_code("ControlRight"));
}

// One press and what must come of it. The word -1 means that the game gets no key; keep says
// whether the page withholds the key from the browser. Rows are filled by position, so the order
// of the fields matters to both tables.
struct Case {
    const char* code;
    const char* key;
    Mods mods;
    int word;
    bool keep;
    const char* what;
};

TEST(BrowserKeys, SystemLayoutKeysGiveTheWindowsKeyWords) {
    // The rows show which of the two strings decides. For Numpad8 it is the key: "8" gives a
    // digit, "ArrowUp" an arrow. With Ctrl it is the code: KeyR gives 0x12, as R is the 18th
    // letter, though the layout reports "к". Russian letters are expected in code page 866, а at
    // 0xA0 and А at 0x80.
    const Case cases[] = {
        {"KeyF", "f", {}, 'f', true, "Latin letter"},
        {"KeyF", "F", {.shift = true}, 'F', true, "Latin capital"},
        {"KeyF", "а", {}, 0xA0, true, "Russian system layout: а"},
        {"KeyF", "А", {.shift = true}, 0x80, true, "Russian system layout: А"},
        {"Backquote", "ё", {}, 0xF1, true, "ё"},
        {"Semicolon", "ж", {}, 0xA6, true, "ж"},
        {"Digit1", "1", {}, '1', true, "digit"},
        {"Digit1", "!", {.shift = true}, '!', true, "shifted digit"},
        {"Space", " ", {}, ' ', true, "space types a space, as the window's text does"},
        {"Quote", "'", {}, '\'', true, "the quote key opens no quick find"},
        {"Slash", "/", {}, '/', true, "nor does the slash"},
        {"Enter", "Enter", {}, KEYWORD_ENTER, true, "Enter"},
        {"NumpadEnter", "Enter", {}, KEYWORD_ENTER, true, "the keypad's Enter"},
        {"Escape", "Escape", {}, KEYWORD_ESC, true, "Esc"},
        {"Backspace", "Backspace", {}, KEYWORD_BACKSPACE, true, "Backspace never goes back"},
        {"Tab", "Tab", {}, KEYWORD_TAB, true, "Tab stays on the page"},
        {"Tab", "Tab", {.shift = true}, KEYWORD_SHIFT_TAB, true, "Shift+Tab"},
        {"ArrowUp", "ArrowUp", {}, KEYWORD_UP, true, "arrow"},
        {"Numpad8", "8", {}, '8', true, "keypad digit with Num Lock on"},
        {"Numpad8", "ArrowUp", {}, KEYWORD_UP, true, "keypad with Num Lock off"},
        {"Numpad0", "Insert", {}, KEYWORD_INS, true, "keypad Ins"},
        {"F1", "F1", {}, platform_function_key(1), false, "function keys stay the browser's"},
        {"F5", "F5", {}, platform_function_key(5), false, "F5 still reloads"},
        {"F12", "F12", {}, KEYWORD_F12, false, "F12"},
        {"KeyA", "a", {.ctrl = true}, 0x01, false, "Ctrl+letter: its code, the shortcut stays"},
        {"KeyR", "к", {.ctrl = true}, 0x12, false, "Ctrl on a Russian layout: the key's letter"},
        {"Pause", "Pause", {.ctrl = true}, KEYWORD_CTRL_BREAK, true, "Ctrl+Break"},
        {"Enter", "Enter", {.alt = true}, -1, true, "Alt+Enter: fullscreen, not the game's"},
        {"KeyF", "f", {.meta = true}, -1, false, "Meta: the system's own"},
        {"KeyE", "Dead", {}, -1, true, "a dead key types nothing"},
        {"", "Unidentified", {}, -1, true, "an unknown key types nothing"},
        {"KeyQ", "€", {}, -1, true, "a character the code page lacks"},
        {"ShiftLeft", "Shift", {.shift = true}, -1, true, "a modifier alone"},
        {"ControlLeft", "Control", {.ctrl = true}, -1, false, "Ctrl alone"},
        {"Unknown", "x", {}, 'x', true, "a key the table lacks still types its text"},
    };
    for (const Case& c : cases) {
        // A new state for each row, so that no layout or held key carries over from the row
        // before.
        KeyboardState state;
        BrowserKeyPress press = down(state, c.code, c.key, c.mods);
        EXPECT_EQ(press.word, c.word) << c.what;
        EXPECT_EQ(press.keep, c.keep) << c.what;
        // The string_view makes this compare the text; two plain char pointers would compare
        // addresses. Rows other than Alt+Enter must leave the flag false.
        EXPECT_EQ(press.toggleFullscreen, c.code == std::string_view("Enter") && c.mods.alt)
            << c.what;
    }
}

TEST(BrowserKeys, RightCtrlSwitchesTheBuiltInLayoutOverTheSystemOne) {
    KeyboardState state;
    switch_layout(state);
    // The rows below mean nothing without the built-in layout, so the test stops here if the
    // switch failed.
    ASSERT_TRUE(state.russian);
    const Case cases[] = {
        {"KeyF", "f", {}, 0xA0, true, "Latin system layout: а by position"},
        {"KeyF", "а", {}, 0xA0, true, "Russian system layout: still а, once"},
        {"KeyF", "F", {.shift = true}, 0x80, true, "Shift: А"},
        {"KeyF", "F", {.caps = true}, 0x80, true, "Caps Lock: А"},
        {"KeyF", "f", {.shift = true, .caps = true}, 0xA0, true, "both: а"},
        {"Semicolon", ";", {}, 0xA6, true, "ж"},
        {"BracketLeft", "[", {}, 0xE5, true, "х"},
        {"Quote", "'", {}, 0xED, true, "э, and no quick find"},
        {"Slash", "/", {}, '.', true, "the point"},
        {"Slash", "?", {.shift = true}, ',', true, "the comma"},
        {"Digit1", "1", {}, '1', true, "keys the layout leaves alone type their text"},
        {"KeyA", "a", {.ctrl = true}, 0x01, false, "Ctrl still gives codes"},
        {"KeyF", "f", {.alt = true}, 'f', false, "Alt: the system's text"},
        {"ArrowUp", "ArrowUp", {}, KEYWORD_UP, true, "no character: unchanged"},
    };
    // Unlike the table above, these rows share one state: the layout has to survive each press,
    // the Ctrl and Alt combinations included.
    for (const Case& c : cases) {
        BrowserKeyPress press = down(state, c.code, c.key, c.mods);
        EXPECT_EQ(press.word, c.word) << c.what;
        EXPECT_EQ(press.keep, c.keep) << c.what;
    }
    // Right Ctrl held for another key switches nothing; alone it switches back.
    down(state, "ControlRight", "Control", {.ctrl = true});
    // F is the sixth letter, hence 0x06. This press between right Ctrl's down and up is what
    // cancels the switch, and key_up reports that by returning false.
    EXPECT_EQ(down(state, "KeyF", "f", {.ctrl = true}).word, 0x06);
    EXPECT_FALSE(key_up(state, key_usage_from_code("ControlRight")));
    EXPECT_TRUE(state.russian);
    switch_layout(state);
    EXPECT_FALSE(state.russian);
    EXPECT_EQ(down(state, "KeyF", "f").word, 'f');
}

TEST(BrowserKeys, HeldKeysRepeatTheirWords) {
    KeyboardState state;
    KeyMods none;
    // The last argument marks the event as a repeat of a held key. Letters and Enter then give the
    // same word as at the first press.
    EXPECT_EQ(key_browser_down(state, "KeyF", "f", none, false, true).word, 'f');
    EXPECT_EQ(key_browser_down(state, "Enter", "Enter", none, false, true).word, KEYWORD_ENTER);
    // A held right Ctrl is no switch.
    KeyMods ctrl;
    ctrl.ctrl = true;
    // A repeat does not count as the press that a switch begins with, so the release below finds
    // nothing to complete.
    key_browser_down(state, "ControlRight", "Control", ctrl, false, true);
    EXPECT_FALSE(key_up(state, key_usage_from_code("ControlRight")));
}

} // namespace
