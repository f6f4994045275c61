// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in layouts key by key: every key with a Russian letter in ЙЦУКЕН, both ways (the
// Latin key's Russian letter and the Russian key's Latin character), with Shift and Caps Lock,
// through the table and through a key press as the window and the browser send it; and the
// journal page's keyboards and mode names, which the build writes from the same tables.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "journal/report.h"
#include "platform/codepage.h"
#include "platform/shared/keys.h"

namespace {

// A key as its caps show it on a Russian keyboard: QWERTY's two characters, ЙЦУКЕН's two.
struct Key {
    const char* code;
    char latinLower, latinUpper;
    char16_t russianLower, russianUpper;
};

constexpr Key KEYS[] = {
    {"KeyQ", 'q', 'Q', u'й', u'Й'},        {"KeyW", 'w', 'W', u'ц', u'Ц'},
    {"KeyE", 'e', 'E', u'у', u'У'},        {"KeyR", 'r', 'R', u'к', u'К'},
    {"KeyT", 't', 'T', u'е', u'Е'},        {"KeyY", 'y', 'Y', u'н', u'Н'},
    {"KeyU", 'u', 'U', u'г', u'Г'},        {"KeyI", 'i', 'I', u'ш', u'Ш'},
    {"KeyO", 'o', 'O', u'щ', u'Щ'},        {"KeyP", 'p', 'P', u'з', u'З'},
    {"BracketLeft", '[', '{', u'х', u'Х'}, {"BracketRight", ']', '}', u'ъ', u'Ъ'},
    {"KeyA", 'a', 'A', u'ф', u'Ф'},        {"KeyS", 's', 'S', u'ы', u'Ы'},
    {"KeyD", 'd', 'D', u'в', u'В'},        {"KeyF", 'f', 'F', u'а', u'А'},
    {"KeyG", 'g', 'G', u'п', u'П'},        {"KeyH", 'h', 'H', u'р', u'Р'},
    {"KeyJ", 'j', 'J', u'о', u'О'},        {"KeyK", 'k', 'K', u'л', u'Л'},
    {"KeyL", 'l', 'L', u'д', u'Д'},        {"Semicolon", ';', ':', u'ж', u'Ж'},
    {"Quote", '\'', '"', u'э', u'Э'},      {"KeyZ", 'z', 'Z', u'я', u'Я'},
    {"KeyX", 'x', 'X', u'ч', u'Ч'},        {"KeyC", 'c', 'C', u'с', u'С'},
    {"KeyV", 'v', 'V', u'м', u'М'},        {"KeyB", 'b', 'B', u'и', u'И'},
    {"KeyN", 'n', 'N', u'т', u'Т'},        {"KeyM", 'm', 'M', u'ь', u'Ь'},
    {"Comma", ',', '<', u'б', u'Б'},       {"Period", '.', '>', u'ю', u'Ю'},
    {"Backquote", '`', '~', u'ё', u'Ё'},
};

KeyMods mods(bool shift, bool caps) {
    KeyMods m;
    m.shift = shift;
    m.caps = caps;
    return m;
}

std::string utf8(char32_t c) {
    char bytes[4];
    return std::string(bytes, utf8_encode(c, bytes));
}

// A key word through the window's path: the key with the character the system's layout puts
// on it, in a game asking for the given alphabet.
int window_word(PlatformAlphabet alphabet, int usage, char32_t layoutChar, KeyMods m) {
    KeyboardState state;
    key_set_alphabet(state, alphabet);
    return key_down(state, usage, layoutChar, m, false).word;
}

int browser_word(PlatformAlphabet alphabet, const char* code, const std::string& key, KeyMods m) {
    KeyboardState state;
    key_set_alphabet(state, alphabet);
    return key_browser_down(state, code, key, m, false, false).word;
}

// A pair of characters as the page's renderer writes a key: '<alone><with Shift>'.
std::string js_key(const std::string& lower, const std::string& upper) {
    std::string out = "'";
    for (const std::string& c : {lower, upper}) out += (c == "'" || c == "\\") ? "\\" + c : c;
    return out + "'";
}

TEST(BuiltinLayouts, EveryKeyGivesItsRussianLetterAndItsLatinCharacter) {
    using A = PlatformAlphabet;
    for (const Key& k : KEYS) {
        SCOPED_TRACE(k.code);
        int usage = key_usage_from_code(k.code);
        ASSERT_GE(usage, 0);
        EXPECT_EQ(key_code_name(usage), k.code);
        const int ruLower = cp866_from_unicode(k.russianLower);
        const int ruUpper = cp866_from_unicode(k.russianUpper);
        ASSERT_GE(ruLower, 0x80);
        // Caps Lock turns the Russian letter on every key; QWERTY's only on a letter's key.
        const bool latinLetter = k.latinLower >= 'a' && k.latinLower <= 'z';
        const auto upper = static_cast<unsigned char>(k.latinUpper);
        const auto lower = static_cast<unsigned char>(k.latinLower);
        const int latinCaps = latinLetter ? upper : lower;
        const int latinCapsShift = latinLetter ? lower : upper;

        EXPECT_EQ(key_russian_char(usage, mods(false, false)), ruLower);
        EXPECT_EQ(key_russian_char(usage, mods(true, false)), ruUpper);
        EXPECT_EQ(key_russian_char(usage, mods(false, true)), ruUpper);
        EXPECT_EQ(key_russian_char(usage, mods(true, true)), ruLower);
        EXPECT_EQ(key_latin_char(usage, mods(false, false)), k.latinLower);
        EXPECT_EQ(key_latin_char(usage, mods(true, false)), k.latinUpper);
        EXPECT_EQ(key_latin_char(usage, mods(false, true)), latinCaps);
        EXPECT_EQ(key_latin_char(usage, mods(true, true)), latinCapsShift);

        // A Russian game on a Latin layout, and a Latin game on a Russian one, in the window.
        EXPECT_EQ(window_word(A::Russian, usage, k.latinLower, mods(false, false)), ruLower);
        EXPECT_EQ(window_word(A::Russian, usage, k.latinUpper, mods(true, false)), ruUpper);
        EXPECT_EQ(window_word(A::Latin, usage, k.russianLower, mods(false, false)), k.latinLower);
        EXPECT_EQ(window_word(A::Latin, usage, k.russianUpper, mods(true, false)), k.latinUpper);
        // And in the browser, the key named by its code.
        const std::string latin(1, k.latinLower), latinShifted(1, k.latinUpper);
        EXPECT_EQ(browser_word(A::Russian, k.code, latin, mods(false, false)), ruLower);
        EXPECT_EQ(browser_word(A::Russian, k.code, latinShifted, mods(true, false)), ruUpper);
        EXPECT_EQ(browser_word(A::Latin, k.code, utf8(k.russianLower), mods(false, false)),
                  k.latinLower);
        EXPECT_EQ(browser_word(A::Latin, k.code, utf8(k.russianUpper), mods(true, false)),
                  k.latinUpper);
    }
}

TEST(BuiltinLayouts, KeysWithoutARussianLetterTypeAsTheSystemHasThem) {
    // The slash key carries ЙЦУКЕН's point and comma, which Caps Lock leaves alone; the digits
    // and the other signs have no Russian character, and nothing Latin to put in for one.
    const int slash = key_usage_from_code("Slash");
    EXPECT_EQ(key_russian_char(slash, mods(false, false)), '.');
    EXPECT_EQ(key_russian_char(slash, mods(true, false)), ',');
    EXPECT_EQ(key_russian_char(slash, mods(false, true)), '.');
    for (const char* code : {"Slash", "Digit1", "Digit0", "Minus", "Equal", "Backslash", "Space"}) {
        SCOPED_TRACE(code);
        int usage = key_usage_from_code(code);
        ASSERT_GE(usage, 0);
        EXPECT_EQ(key_latin_char(usage, mods(false, false)), -1);
        EXPECT_EQ(key_latin_char(usage, mods(true, false)), -1);
        if (std::string(code) != "Slash") {
            EXPECT_EQ(key_russian_char(usage, mods(true, false)), -1);
        }
    }
}

TEST(BuiltinLayouts, ThePageDrawsTheSameKeysAndModeNames) {
    const std::string page = report_page(nlohmann::json::object(), false);
    for (const Key& k : KEYS) {
        SCOPED_TRACE(k.code);
        if (std::string(k.code) != "Backquote") { // the page's ЙЦУКЕН board has no Ё key
            EXPECT_NE(page.find(js_key(utf8(k.russianLower), utf8(k.russianUpper))),
                      std::string::npos);
        }
        EXPECT_NE(page.find(js_key({k.latinLower}, {k.latinUpper})), std::string::npos);
    }
    EXPECT_NE(page.find("['Russian letters', 'Latin letters', 'Special symbols', "
                        "'Russian, both cases', 'Latin, both cases']"),
              std::string::npos);
    EXPECT_NE(page.find("['Русские буквы', 'Латинские буквы', 'Спец. символы', "
                        "'Русские, обе высоты', 'Латинские, обе высоты']"),
              std::string::npos);
}

} // namespace
