// A libFuzzer target for what reads outside data: chunks read and drawn as sprites at the
// edges with every flag, texts of any bytes drawn with colour escapes near the edges, and
// record files of any length overlaid on the table and shown. Any report is a bug.
//
//   cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKTOTAM_FUZZ=ON && cmake --build build-fuzz
//   build-fuzz/tests/fuzz/kit_fuzz -max_total_time=60
#include <cstdio>
#include <vector>

#include "game/results.h"
#include "gfx/chunk.h"
#include "gfx/draw.h"
#include "gfx/text.h"

namespace {

uint8_t surface[64000];

void fuzz_chunks(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    copy.push_back(0); // fmemopen wants at least one byte
    std::FILE* f = fmemopen(copy.data(), size ? size : 1, "rb");
    if (!f) return;
    Stream s{f};
    for (int i = 0; i < 4 && !std::feof(f); ++i) {
        Sprite* sprite = gfx_read_sprite(&s, -1, -1);
        if (!sprite) break;
        for (int16_t flags = 0; flags < 4; ++flags)
            for (auto [x, y] : {std::pair{0, 0}, {319, 199}, {-100, 50}, {160, 100}})
                gfx_draw_to(static_cast<int16_t>(x), static_cast<int16_t>(y), sprite, surface,
                            flags);
        sys_free(sprite);
    }
    std::fclose(f);
}

void fuzz_text(const uint8_t* data, size_t size) {
    if (size < 2) return;
    std::vector<char> text(data + 2, data + size);
    text.push_back(0);
    auto x = static_cast<int16_t>(data[0] * 2 - 100), y = static_cast<int16_t>(data[1] - 30);
    gfx_print_to(text.data(), x, y, surface, 12, 10);
    gfx_print_to(text.data(), x, y, surface, 0x040C);
}

void fuzz_records(const uint8_t* data, size_t size) {
    table_from_bytes(data, size);
    char line[64];
    for (int k = 1; k <= RECORDS; ++k) {
        format_record_line(k, line, sizeof line);
        gfx_print_to(line, 2, static_cast<int16_t>(10 + 11 * (k - 1)), surface, 12, 10);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool fontSet = false;
    if (!fontSet) gfx_set_font(builtinFont, 0), fontSet = true;
    if (size < 1) return 0;
    switch (data[0] % 3) {
    case 0:
        fuzz_chunks(data + 1, size - 1);
        break;
    case 1:
        fuzz_text(data + 1, size - 1);
        break;
    default:
        fuzz_records(data + 1, size - 1);
    }
    return 0;
}
