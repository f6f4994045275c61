// SPDX-License-Identifier: GPL-3.0-or-later
// The program's messages in Russian, built into a program that has no gettext at run time (the
// Windows build): the table is made from po/ru.po at build time.
#pragma once

#include <cstddef>

struct TranslatedMessage {
    const char* english;
    const char* translated;
};

// The table of po/ru.po's translated messages, in the file's order.
extern const TranslatedMessage RUSSIAN_MESSAGES[];
extern const size_t RUSSIAN_MESSAGES_COUNT;

// The message in the player's language: its Russian translation for a Russian player, where
// po/ru.po has one; the message itself otherwise.
const char* translation_of(const char* english);
