// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 866, the character set of the game's texts and key words, and UTF-8: one table,
// usable at compile time (texts written as UTF-8 in the source) and at run time (typed text,
// console lines, scripts).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Unicode of the code page 866 bytes 80h..FFh.
inline constexpr std::array<uint16_t, 128> CP866_HIGH_HALF = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Code page 866 code of a Unicode code point, or -1 when the code page has none.
constexpr int cp866_from_unicode(uint32_t codepoint) {
    if (codepoint < 0x80) return static_cast<int>(codepoint);
    for (size_t i = 0; i < CP866_HIGH_HALF.size(); ++i)
        if (CP866_HIGH_HALF[i] == codepoint) return static_cast<int>(0x80 + i);
    return -1;
}

// Unicode code point of a code page 866 byte.
constexpr uint32_t cp866_to_unicode(uint8_t code) {
    return code < 0x80 ? code : CP866_HIGH_HALF[code - 0x80u];
}

// Decodes one UTF-8 character from s (n bytes); returns its length (at least 1 for n > 0)
// and stores the code point, or 0xFFFD for a malformed sequence (overlong forms, surrogates
// and code points beyond U+10FFFF included).
constexpr size_t utf8_decode(const char* s, size_t n, uint32_t* codepoint) {
    if (n == 0) return 0;
    auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    uint8_t c = b(0);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || len > n) {
        *codepoint = 0xFFFD;
        return 1;
    }
    uint32_t cp = len == 1 ? c : c & (0x7Fu >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) {
            *codepoint = 0xFFFD;
            return i;
        }
        cp = (cp << 6) | (b(i) & 0x3Fu);
    }
    // A character written longer than it needs (an overlong form: C0 AF for "/"), a surrogate
    // half, or beyond U+10FFFF is malformed too: its bytes are taken as one bad character.
    constexpr uint32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < SHORTEST[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    *codepoint = cp;
    return len;
}

// Whether s (n bytes) is a short line of plain text: 1 to maxChars characters of well-formed
// UTF-8, none of them a control character (C0, DEL, C1) or U+FFFD, so that it shows the same in
// a terminal, a page and a window title.
constexpr bool utf8_plain_line(const char* s, size_t n, size_t maxChars) {
    size_t chars = 0;
    for (size_t at = 0; at < n; ++chars) {
        uint32_t cp = 0;
        at += utf8_decode(s + at, n - at, &cp);
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xFFFD) return false;
    }
    return chars >= 1 && chars <= maxChars;
}

// Encodes one code point (at most U+10FFFF) as UTF-8 into out; returns its length, 1 to 4.
constexpr size_t utf8_encode(uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    size_t len = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    constexpr uint8_t LEAD[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (size_t i = len - 1; i > 0; --i, cp >>= 6) out[i] = static_cast<char>(0x80 | (cp & 0x3F));
    out[0] = static_cast<char>(LEAD[len] | cp);
    return len;
}

// Converts a code page 866 string to UTF-8 into out (size bytes, always terminated); a
// character that would not fit whole is left out with the rest.
constexpr void cp866_to_utf8(const char* cp866, char* out, size_t size) {
    if (size == 0) return;
    size_t o = 0;
    for (; *cp866; ++cp866) {
        char bytes[4] = {};
        size_t len = utf8_encode(cp866_to_unicode(static_cast<uint8_t>(*cp866)), bytes);
        if (o + len >= size) break;
        for (size_t i = 0; i < len; ++i) out[o++] = bytes[i];
    }
    out[o] = 0;
}
