// Code page 866 text written as readable UTF-8 in the source: cp866("Кто там?") is turned
// into its code page 866 bytes when the program is compiled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

template <size_t N> struct Cp866Text {
    std::array<char, N> bytes{};
    constexpr const char* c_str() const { return bytes.data(); }
    constexpr operator const char*() const { return bytes.data(); }
};

// Accepts ASCII and the Russian letters but Ё and ё, which the font does not draw;
// anything else fails to compile.
template <size_t N> consteval Cp866Text<N> cp866(const char (&utf8)[N]) {
    Cp866Text<N> out;
    size_t o = 0;
    for (size_t i = 0; i < N && utf8[i] != 0;) {
        auto c = static_cast<uint8_t>(utf8[i]);
        if (c < 0x80) {
            out.bytes[o++] = static_cast<char>(c);
            ++i;
            continue;
        }
        if ((c >> 5) != 6 || i + 1 >= N) throw "only ASCII and Russian letters";
        uint32_t cp = ((c & 0x1Fu) << 6) | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
        i += 2;
        int code;
        if (cp >= 0x410 && cp <= 0x43F)
            code = 0x80 + static_cast<int>(cp - 0x410);
        else if (cp >= 0x440 && cp <= 0x44F)
            code = 0xE0 + static_cast<int>(cp - 0x440);
        else if (cp == 0x401)
            code = 0xF0;
        else if (cp == 0x451)
            code = 0xF1;
        else
            throw "only ASCII and Russian letters";
        out.bytes[o++] = static_cast<char>(code);
    }
    return out;
}
