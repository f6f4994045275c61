// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 and UTF-16: the program names files and writes texts in UTF-8, and Windows takes and
// gives them in UTF-16 (its wide strings, whose wchar_t is 16 bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

// UTF-8 as UTF-16 units (std::u16string, or std::wstring on Windows); a malformed sequence
// becomes U+FFFD, as the system's own conversion makes it.
template <class Units = std::u16string> Units utf8_to_utf16(std::string_view utf8) {
    static_assert(sizeof(typename Units::value_type) == 2, "UTF-16 units are 16 bits");
    using Unit = typename Units::value_type;
    Units out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        uint32_t cp = 0xFFFD;
        at += utf8_decode(utf8.data() + at, utf8.size() - at, &cp);
        if (cp < 0x10000) {
            out += static_cast<Unit>(cp);
        } else {
            out += static_cast<Unit>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<Unit>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// UTF-16 units as UTF-8; half of a surrogate pair alone becomes U+FFFD.
template <class Units> std::string utf16_to_utf8(const Units& utf16) {
    static_assert(sizeof(typename Units::value_type) == 2, "UTF-16 units are 16 bits");
    std::string out;
    out.reserve(utf16.size());
    for (size_t at = 0; at < utf16.size(); ++at) {
        uint32_t cp = static_cast<uint16_t>(utf16[at]);
        if (cp >= 0xD800 && cp < 0xE000) {
            uint32_t low = at + 1 < utf16.size() ? static_cast<uint16_t>(utf16[at + 1]) : 0;
            if (cp < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++at;
            } else {
                cp = 0xFFFD;
            }
        }
        char bytes[4];
        out.append(bytes, utf8_encode(cp, bytes));
    }
    return out;
}
