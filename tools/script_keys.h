// SPDX-License-Identifier: GPL-3.0-or-later
// The key names of ktotam-replay's scripts.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The names of the keys without a character, as the replay tool's scripts write them
// ("key Enter").
struct ScriptKeyName {
    const char* name;
    uint16_t word;
};
inline constexpr ScriptKeyName SCRIPT_KEY_NAMES[] = {
    {"Enter", KEYWORD_ENTER},
    {"Esc", KEYWORD_ESC},
    {"Backspace", KEYWORD_BACKSPACE},
    {"Tab", KEYWORD_TAB},
    {"Space", KEYWORD_SPACE},
    {"Up", KEYWORD_UP},
    {"Down", KEYWORD_DOWN},
    {"Left", KEYWORD_LEFT},
    {"Right", KEYWORD_RIGHT},
    {"Home", KEYWORD_HOME},
    {"End", KEYWORD_END},
    {"PgUp", KEYWORD_PGUP},
    {"PgDn", KEYWORD_PGDN},
    {"Ins", KEYWORD_INS},
    {"Del", KEYWORD_DEL},
    {"F1", platform_function_key(1)},
    {"F2", platform_function_key(2)},
    {"F3", platform_function_key(3)},
    {"F4", platform_function_key(4)},
    {"F5", platform_function_key(5)},
    {"F6", platform_function_key(6)},
    {"F7", platform_function_key(7)},
    {"F8", platform_function_key(8)},
    {"F9", platform_function_key(9)},
    {"F10", platform_function_key(10)},
    {"F11", KEYWORD_F11},
    {"F12", KEYWORD_F12},
    {"CtrlBreak", KEYWORD_CTRL_BREAK},
};
