// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: texts of any bytes with their colour escapes, line breaks and background cells,
// drawn with any list of colours at any point and line gap, and single characters of any code.
//
// Input: x, y, a character code (16 bits each, little-endian), a line gap (-128..127), a count
// of colours (1..8 of the 8 words that follow), then the text.
#include <cstdint>
#include <string>

#include "gfx/display.h"
#include "gfx/text.h"
#include "platform/headless/headless.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

uint8_t surface[SCREEN_BYTES];

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::start_machine(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Reader in{data, size};
    int16_t x = in.signed_word(), y = in.signed_word(), code = in.signed_word();
    auto gap = static_cast<int8_t>(in.byte());
    int count = in.byte() % 8 + 1;
    uint16_t colours[8];
    for (uint16_t& c : colours) c = in.word();
    std::string text(reinterpret_cast<const char*>(in.data), in.size);

    gfx_set_font(builtinFont, gap);
    gfx_print_list(text.c_str(), x, y, surface, colours, count);
    gfx_print_list(text.c_str(), x, y, screen, colours, 1);
    gfx_put_char_to(code, x, y, surface, colours[0]);
    gfx_put_char(code, static_cast<int16_t>(x + 8), y, colours[1]);
    return 0;
}
