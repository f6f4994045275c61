// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in translations, looked up by the English message as gettext looks it up.
#include "po/translations.h"

#include <cstring>

#include "sys/services.h"

const char* translation_of(const char* english) {
    static const bool russian = sys_language_is_russian();
    if (!russian) return english;
    for (size_t i = 0; i < RUSSIAN_MESSAGES_COUNT; ++i)
        if (std::strcmp(RUSSIAN_MESSAGES[i].english, english) == 0)
            return RUSSIAN_MESSAGES[i].translated;
    return english;
}
