// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 866 text written as readable UTF-8 in the source: cp866("Кто там?") is turned
// into its code page 866 bytes when the program is compiled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/codepage.h"

template <size_t N> struct Cp866Text {
    std::array<char, N> bytes{};
    constexpr const char* c_str() const { return bytes.data(); }
    constexpr operator const char*() const { return bytes.data(); }
};

// Accepts ASCII and the Russian letters, Ё and ё among them; anything else (the box lines and
// symbols of the upper half) fails to compile, since a text means letters.
template <size_t N> consteval Cp866Text<N> cp866(const char (&utf8)[N]) {
    Cp866Text<N> out;
    size_t o = 0;
    for (size_t i = 0; i < N && utf8[i] != 0;) {
        uint32_t cp = 0;
        i += utf8_decode(utf8 + i, N - 1 - i, &cp);
        bool russian = (cp >= 0x410 && cp <= 0x44F) || cp == 0x401 || cp == 0x451;
        if (cp >= 0x80 && !russian) throw "only ASCII and Russian letters";
        out.bytes[o++] = static_cast<char>(cp866_from_unicode(cp));
    }
    return out;
}
