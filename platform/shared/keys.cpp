// SPDX-License-Identifier: GPL-3.0-or-later
// Physical keys, key words and the built-in Russian layout.
#include "platform/shared/keys.h"

#include "platform/platform.h"

namespace {

// A physical key: its usage id, its KeyboardEvent.code name, what the built-in ЙЦУКЕН layout
// (the standard one of DOS and Windows) types on it, if anything, and what QWERTY types there.
// The one table of both layouts: the build writes the journal page's keyboards and the window
// test's keys from these rows (cmake/keyboard_tables.cmake reads them), so each key stays on
// one line of this form.
struct PhysicalKey {
    // The number key_down compares with the KEY_USAGE_ constants; no two rows share one, so the
    // first match in a search is the only one.
    int usage;
    std::string_view code;
    // 0 marks a key without a Russian character. key_russian_char tests the lower one alone, so a
    // row must set both or neither.
    char16_t russianLower = 0, russianUpper = 0; // Unicode
    // Also picks the keys key_latin_char answers for, so Slash, which has Russian signs but no
    // letter, is left out there.
    bool letter = false;                         // Caps Lock applies
    char latinLower = 0, latinUpper = 0;
};

constexpr PhysicalKey KEYS[] = {
    {4, "KeyA", u'ф', u'Ф', true, 'a', 'A'},
    {5, "KeyB", u'и', u'И', true, 'b', 'B'},
    {6, "KeyC", u'с', u'С', true, 'c', 'C'},
    {7, "KeyD", u'в', u'В', true, 'd', 'D'},
    {8, "KeyE", u'у', u'У', true, 'e', 'E'},
    {9, "KeyF", u'а', u'А', true, 'f', 'F'},
    {10, "KeyG", u'п', u'П', true, 'g', 'G'},
    {11, "KeyH", u'р', u'Р', true, 'h', 'H'},
    {12, "KeyI", u'ш', u'Ш', true, 'i', 'I'},
    {13, "KeyJ", u'о', u'О', true, 'j', 'J'},
    {14, "KeyK", u'л', u'Л', true, 'k', 'K'},
    {15, "KeyL", u'д', u'Д', true, 'l', 'L'},
    {16, "KeyM", u'ь', u'Ь', true, 'm', 'M'},
    {17, "KeyN", u'т', u'Т', true, 'n', 'N'},
    {18, "KeyO", u'щ', u'Щ', true, 'o', 'O'},
    {19, "KeyP", u'з', u'З', true, 'p', 'P'},
    {20, "KeyQ", u'й', u'Й', true, 'q', 'Q'},
    {21, "KeyR", u'к', u'К', true, 'r', 'R'},
    {22, "KeyS", u'ы', u'Ы', true, 's', 'S'},
    {23, "KeyT", u'е', u'Е', true, 't', 'T'},
    {24, "KeyU", u'г', u'Г', true, 'u', 'U'},
    {25, "KeyV", u'м', u'М', true, 'v', 'V'},
    {26, "KeyW", u'ц', u'Ц', true, 'w', 'W'},
    {27, "KeyX", u'ч', u'Ч', true, 'x', 'X'},
    {28, "KeyY", u'н', u'Н', true, 'y', 'Y'},
    {29, "KeyZ", u'я', u'Я', true, 'z', 'Z'},
    {30, "Digit1", 0, 0, false, '1', '!'},
    {31, "Digit2", 0, 0, false, '2', '@'},
    {32, "Digit3", 0, 0, false, '3', '#'},
    {33, "Digit4", 0, 0, false, '4', '$'},
    {34, "Digit5", 0, 0, false, '5', '%'},
    {35, "Digit6", 0, 0, false, '6', '^'},
    {36, "Digit7", 0, 0, false, '7', '&'},
    {37, "Digit8", 0, 0, false, '8', '*'},
    {38, "Digit9", 0, 0, false, '9', '('},
    {39, "Digit0", 0, 0, false, '0', ')'},
    {40, "Enter"},
    {41, "Escape"},
    {42, "Backspace"},
    {43, "Tab"},
    {44, "Space"},
    {45, "Minus", 0, 0, false, '-', '_'},
    {46, "Equal", 0, 0, false, '=', '+'},
    {47, "BracketLeft", u'х', u'Х', true, '[', '{'},
    {48, "BracketRight", u'ъ', u'Ъ', true, ']', '}'},
    {49, "Backslash", 0, 0, false, '\\', '|'},
    {51, "Semicolon", u'ж', u'Ж', true, ';', ':'},
    {52, "Quote", u'э', u'Э', true, '\'', '"'},
    {53, "Backquote", u'ё', u'Ё', true, '`', '~'},
    {54, "Comma", u'б', u'Б', true, ',', '<'},
    {55, "Period", u'ю', u'Ю', true, '.', '>'},
    {56, "Slash", u'.', u',', false, '/', '?'},
    {57, "CapsLock"},
    {58, "F1"},
    {59, "F2"},
    {60, "F3"},
    {61, "F4"},
    {62, "F5"},
    {63, "F6"},
    {64, "F7"},
    {65, "F8"},
    {66, "F9"},
    {67, "F10"},
    {68, "F11"},
    {69, "F12"},
    {72, "Pause"},
    {73, "Insert"},
    {74, "Home"},
    {75, "PageUp"},
    {76, "Delete"},
    {77, "End"},
    {78, "PageDown"},
    {79, "ArrowRight"},
    {80, "ArrowLeft"},
    {81, "ArrowDown"},
    {82, "ArrowUp"},
    {83, "NumLock"},
    {84, "NumpadDivide"},
    {85, "NumpadMultiply"},
    {86, "NumpadSubtract"},
    {87, "NumpadAdd"},
    {88, "NumpadEnter"},
    {89, "Numpad1"},
    {90, "Numpad2"},
    {91, "Numpad3"},
    {92, "Numpad4"},
    {93, "Numpad5"},
    {94, "Numpad6"},
    {95, "Numpad7"},
    {96, "Numpad8"},
    {97, "Numpad9"},
    {98, "Numpad0"},
    {99, "NumpadDecimal"},
    {100, "IntlBackslash"},
    {155, "Cancel"},
    {224, "ControlLeft"},
    {225, "ShiftLeft"},
    {226, "AltLeft"},
    {227, "MetaLeft"},
    {228, "ControlRight"},
    {229, "ShiftRight"},
    {230, "AltRight"},
    {231, "MetaRight"},
};

// Returns null for an id not in the table, including the -1 that key_usage_from_code gives for an
// unknown name, so callers test the result first.
const PhysicalKey* find(int usage) {
    for (const PhysicalKey& key : KEYS)
        if (key.usage == usage) return &key;
    return nullptr;
}

struct PlainKey {
    int usage;
    uint16_t word;
};

// Keys without a character, by usage id.
constexpr PlainKey PLAIN_KEYS[] = {
    {40, KEYWORD_ENTER}, {88, KEYWORD_ENTER}, // the keypad's Enter too
    {41, KEYWORD_ESC},   {42, KEYWORD_BACKSPACE}, {43, KEYWORD_TAB},   {82, KEYWORD_UP},
    {81, KEYWORD_DOWN},  {80, KEYWORD_LEFT},      {79, KEYWORD_RIGHT}, {74, KEYWORD_HOME},
    {77, KEYWORD_END},   {75, KEYWORD_PGUP},      {78, KEYWORD_PGDN},  {73, KEYWORD_INS},
    {76, KEYWORD_DEL},
};

// The keypad's digits and point move the cursor while Num Lock is off, as on the PC.
constexpr PlainKey KEYPAD_CURSOR_KEYS[] = {
    {96, KEYWORD_UP},   {90, KEYWORD_DOWN}, {92, KEYWORD_LEFT}, {94, KEYWORD_RIGHT},
    {95, KEYWORD_HOME}, {89, KEYWORD_END},  {97, KEYWORD_PGUP}, {91, KEYWORD_PGDN},
    {98, KEYWORD_INS},  {99, KEYWORD_DEL},
};

// The result is an int because -1 lies outside the uint16_t words, so "not found" cannot be
// mistaken for a key word.
template <size_t N> int lookup(const PlainKey (&keys)[N], int usage) {
    for (const PlainKey& key : keys)
        if (key.usage == usage) return key.word;
    return -1;
}

} // namespace

int key_usage_from_code(std::string_view code) {
    for (const PhysicalKey& key : KEYS)
        if (key.code == code) return key.usage;
    return -1;
}

std::string_view key_code_name(int usage) {
    const PhysicalKey* key = find(usage);
    return key ? key->code : std::string_view{};
}

// Gives the character in CP866, or -1 when the key is unknown or has no Russian character, which
// lets key_down leave the key to the system's text.
int key_russian_char(int usage, KeyMods mods) {
    const PhysicalKey* key = find(usage);
    if (!key || !key->russianLower) return -1;
    // Caps Lock and Shift cancel out on letters: KeyA with Caps Lock gives Ф, with both ф. Slash
    // is no letter, so Caps Lock leaves it a point and Shift alone makes it a comma.
    bool upper = (key->letter && mods.caps) ? !mods.shift : mods.shift;
    return cp866_from_unicode(upper ? key->russianUpper : key->russianLower);
}

// Returns -1 for keys that type characters, which key_down takes as the sign to go on to the
// letters.
int key_plain_word(int usage, KeyMods mods) {
    // With Num Lock off, usage 96 (Numpad8) becomes KEYWORD_UP. With it on, the key is in neither
    // table and ends as -1, so its digit can come as text.
    if (!mods.num && lookup(KEYPAD_CURSOR_KEYS, usage) >= 0)
        return lookup(KEYPAD_CURSOR_KEYS, usage);
    // Must come before the search of PLAIN_KEYS, which would answer KEYWORD_TAB whatever Shift is.
    if (usage == 43 && mods.shift) return KEYWORD_SHIFT_TAB;
    // The twelve function keys have consecutive ids, so the distance from F1 plus one is the key's
    // number: F3 is two past F1 and gives 3.
    if (usage >= KEY_USAGE_F1 && usage <= KEY_USAGE_F1 + 11)
        return platform_function_key(usage - KEY_USAGE_F1 + 1);
    return lookup(PLAIN_KEYS, usage);
}

// Covers digits and signs as well as letters, and takes no Caps Lock; a key without a character
// gives -1.
int key_qwerty_char(int usage, bool shift) {
    const PhysicalKey* key = find(usage);
    if (!key || !key->latinLower) return -1;
    return shift ? key->latinUpper : key->latinLower;
}

int key_latin_char(int usage, KeyMods mods) {
    const PhysicalKey* key = find(usage);
    // Only the keys with a Russian letter: the others type as the system's layout has them.
    if (!key || !key->letter || !key->latinLower) return -1;
    // Caps Lock turns QWERTY's letters, not its signs ([ stays [).
    bool latinLetter = key->latinLower >= 'a' && key->latinLower <= 'z';
    // KeyA with Caps Lock gives A, and with Shift as well a; BracketLeft with Caps Lock stays [
    // and turns to { with Shift alone.
    bool upper = (latinLetter && mods.caps) ? !mods.shift : mods.shift;
    return upper ? key->latinUpper : key->latinLower;
}

// A turn made with Right Ctrl is relative to the alphabet set, so a new alphabet clears it.
// Setting the same one again returns early and keeps the player's turn.
void key_set_alphabet(KeyboardState& state, PlatformAlphabet alphabet) {
    if (alphabet == state.alphabet) return;
    state.alphabet = alphabet;
    state.turned = false;
}

// The alphabet in force after any Right Ctrl switch. A set alphabet is swapped for the other by
// turned; under System, russian chooses between Russian and the system's own layout, so Latin is
// not a result there.
PlatformAlphabet key_letters(const KeyboardState& state) {
    switch (state.alphabet) {
    case PlatformAlphabet::Russian:
        return state.turned ? PlatformAlphabet::Latin : PlatformAlphabet::Russian;
    case PlatformAlphabet::Latin:
        return state.turned ? PlatformAlphabet::Russian : PlatformAlphabet::Latin;
    case PlatformAlphabet::System:
        break;
    }
    return state.russian ? PlatformAlphabet::Russian : PlatformAlphabet::System;
}

// Under the system's layout the answer is a memory of the last letter key_down saw, so it can lag
// until a letter is pressed.
bool key_shows_russian(const KeyboardState& state) {
    PlatformAlphabet letters = key_letters(state);
    return letters == PlatformAlphabet::System ? state.systemCyrillic
                                               : letters == PlatformAlphabet::Russian;
}

// The order of the tests matters: Right Ctrl, Alt+Enter and the break keys are taken before
// key_plain_word, and characters are worked out only when that finds no word.
KeyPress key_down(KeyboardState& state, int usage, uint32_t layoutChar, KeyMods mods, bool repeat) {
    KeyPress press;
    // Cleared first because the early returns below skip the assignment at the end, and the
    // previous key's value would otherwise remain.
    state.suppressText = false;
    if (usage == KEY_USAGE_RCTRL) {
        // A repeat must not set this again: once another key has been pressed during the hold, the
        // release must not switch the alphabet.
        if (!repeat) state.rightCtrlAlone = true;
        return press;
    }
    state.rightCtrlAlone = false;
    if ((usage == KEY_USAGE_ENTER || usage == KEY_USAGE_KP_ENTER) && mods.alt) {
        // Holding the keys switches once; the repeats still return here, so they do not turn into
        // Enter words.
        press.toggleFullscreen = !repeat;
        return press;
    }
    if (usage == KEY_USAGE_CANCEL || (mods.ctrl && usage == KEY_USAGE_PAUSE)) {
        press.word = KEYWORD_CTRL_BREAK;
        return press;
    }
    press.word = key_plain_word(usage, mods);
    if (press.word >= 0) return press;
    uint32_t lower = layoutChar | 0x20;
    bool latinLetter = layoutChar < 0x80 && lower >= 'a' && lower <= 'z';
    bool cyrillicLetter = key_is_cyrillic_letter(layoutChar);
    // Only a letter tells the layout's alphabet; digits, signs and keys without a character leave
    // the last finding in place.
    if (latinLetter || cyrillicLetter) state.systemCyrillic = cyrillicLetter;
    // Ctrl with Alt takes neither branch, since Windows reports AltGr as that pair and AltGr types
    // characters.
    if (mods.ctrl && !mods.alt) {
        // A Latin letter of the system's layout wins, so Ctrl follows AZERTY or Dvorak. Otherwise
        // the position decides: on a Cyrillic layout KeyC, two past KeyA, counts as 'c'.
        int letter = latinLetter                                    ? static_cast<int>(lower)
                     : usage >= KEY_USAGE_A && usage <= KEY_USAGE_Z ? 'a' + (usage - KEY_USAGE_A)
                                                                    : 0;
        if (letter) {
            // The low five bits are the ASCII control code: 'c' is 0x63 and gives 3.
            press.word = letter & 0x1F;
            press.suppressText = true;
        }
    } else if (!mods.alt) {
        // The letter on the key in the alphabet wanted, where the system's layout gives the
        // other one; a letter of the alphabet wanted (the system's Cyrillic layout in a Russian
        // game, AZERTY or Dvorak in a Latin one) counts as the system types it.
        PlatformAlphabet letters = key_letters(state);
        if (letters == PlatformAlphabet::Russian && !cyrillicLetter)
            press.word = key_russian_char(usage, mods);
        else if (letters == PlatformAlphabet::Latin && cyrillicLetter)
            press.word = key_latin_char(usage, mods);
        // The system's layout sends its own text for this key.
        press.suppressText = press.word >= 0;
    }
    state.suppressText = press.suppressText;
    return press;
}

// The switch waits for the release, as only then is it known that no other key was pressed during
// the hold. Returns true when the alphabet was switched.
bool key_up(KeyboardState& state, int usage) {
    if (usage != KEY_USAGE_RCTRL) return false;
    bool switched = state.rightCtrlAlone;
    if (switched) {
        if (state.alphabet == PlatformAlphabet::System)
            state.russian = !state.russian;
        else
            state.turned = !state.turned;
    }
    // A second release without a new press then switches nothing.
    state.rightCtrlAlone = false;
    return switched;
}

// A browser event carries the physical key and its text together, so key_down and key_text are
// both run here and a single word comes out.
BrowserKeyPress key_browser_down(KeyboardState& state, std::string_view code, std::string_view key,
                                 KeyMods mods, bool meta, bool repeat) {
    BrowserKeyPress out;
    // Returns before key_down, so a press with Meta leaves the keyboard state as it was.
    if (meta) return out;
    // A one-character value is the text the key types; longer values name keys.
    uint32_t codepoint = 0;
    bool typesText = !key.empty() &&
                     utf8_decode(key.data(), key.size(), &codepoint) == key.size() &&
                     codepoint >= 0x20 && codepoint != 0x7F;
    // The event's text stands in for Num Lock: Numpad8 with "8" counts as on and types the digit,
    // with "ArrowUp" as off and moves the cursor.
    mods.num = typesText;
    KeyPress press =
        key_down(state, key_usage_from_code(code), typesText ? codepoint : 0, mods, repeat);
    out.toggleFullscreen = press.toggleFullscreen;
    out.word = press.word;
    // Text is used only if key_down found no word. Ctrl without Alt is left out, or Ctrl+1 would
    // type a plain 1.
    if (out.word < 0 && typesText && !(mods.ctrl && !mods.alt))
        key_text(state, key, [&out](uint16_t word) { out.word = word; });
    // The text was dealt with above, so the flag must not stay set for a later one.
    state.suppressText = false;
    bool functionKey = code.size() >= 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9';
    // A key left to the browser can still have a word: F1 and Ctrl+C return theirs with keep
    // false.
    out.keep = out.toggleFullscreen || out.word == KEYWORD_CTRL_BREAK ||
               (!mods.ctrl && !mods.alt && !functionKey);
    return out;
}
