// SPDX-License-Identifier: GPL-3.0-or-later
// glyph-table: the game's font and its built-in Russian layout as JSON, for programs that read
// the screen from outside the game and type on it, such as the browser test (tests/web).
//
//   {"glyphs": {"а": [r0, ..., r7], ...},            every printable character's 8 rows
//    "visitors": [{"char": "а", "code": "KeyF"}, ...]} the Russian lower-case visitors, each with
//                                                      the key the built-in layout puts it on
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/state.h"
#include "gfx/text.h"
#include "platform/codepage.h"
#include "platform/shared/keys.h"

namespace {

std::string utf8_of(uint8_t code) {
    char in[2] = {static_cast<char>(code), 0};
    char out[8];
    cp866_to_utf8(in, out, sizeof out);
    return out;
}

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The physical key the built-in layout types the character on without Shift, or "".
std::string key_code_of(uint8_t code) {
    for (int usage = 0; usage < 256; ++usage)
        if (key_russian_char(usage, KeyMods{}) == code) return std::string(key_code_name(usage));
    return "";
}

} // namespace

int main() {
    std::printf("{\"glyphs\": {");
    bool first = true;
    for (int code = 0x20; code < 256; ++code) {
        if (code == 0x7F) continue;
        const uint8_t* rows = builtin_glyph(static_cast<uint8_t>(code));
        std::printf("%s\n  %s: [", first ? "" : ",",
                    json_string(utf8_of(static_cast<uint8_t>(code))).c_str());
        for (int r = 0; r < 8; ++r) std::printf("%s%d", r ? ", " : "", rows[r]);
        std::printf("]");
        first = false;
    }
    std::printf("},\n \"visitors\": [");
    first = true;
    for (const char* c = charSets[0].data(); *c; ++c) {
        auto code = static_cast<uint8_t>(*c);
        std::printf("%s\n  {\"char\": %s, \"code\": %s}", first ? "" : ",",
                    json_string(utf8_of(code)).c_str(), json_string(key_code_of(code)).c_str());
        first = false;
    }
    std::printf("]}\n");
    return 0;
}
